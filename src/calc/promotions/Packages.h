// Package promotions ("打包促销"): a number of qualifying units sold together at a package price
// (fixed price), with a package reduction ("PACKAGE_MONEY") or by tiers ("PACKAGE_LADDER"). The
// qualifying quantity is taken from the order lines in order, a line split where the package
// ends inside it, and the taken lines re-priced to cost the package money together.
#pragma once

#include "model/promotions.h"
#include "model/sales.h"

#include <set>
#include <string>
#include <vector>

namespace calc {

//! True when a package was applied; the order has then been recalculated.
bool ApplyPackagePromotions(model::TPosOrder &order);

//! The first running package of the list the order reaches (for an "ITEM" package the line, when
//! given, must be one of its items) and not in `used`; `multiple` is how often it is reached.
const model::TPolicyPackage *FindApplicablePackage(const model::TPosOrder &order,
                                                   const model::TPosOrderDetail *line,
                                                   const model::TPolicyPackageArray &packages,
                                                   double &multiple,
                                                   const std::set<std::string> &used);
//! The tiers of a "PACKAGE_LADDER" package over its qualifying lines from `firstIndex`.
bool ApplyLadderPackage(model::TPosOrder &order, const model::TPolicyPackage &package, int firstIndex);

bool IsLineExcludedFromPackage(const model::TPosOrderDetail &line);
const model::TPolicyPackageDetail *FindPackageDetailForLine(const model::TPolicyPackage &package,
                                                            const model::TPosOrderDetail &line);
//! The package's qualifying lines from `firstIndex`, in order.
std::vector<model::TPosOrderDetail *> PackageLines(model::TPosOrder &order,
                                                   const model::TPolicyPackage &package,
                                                   int firstIndex = 0);

inline constexpr int kPackagePolicyFlag = 6;

} // namespace calc

// A fixture that registers the test records with the runtime for the length of
// one test, as the program's start-up does for the real model.
#pragma once

#include "model/runtime/TRORegistry.h"
#include "model/testmodel.h"

#include <gtest/gtest.h>

namespace testsupport {

inline void RegisterTestModel()
{
    for (int i = 0; i < model::kTestmodelClassCount; ++i)
        model::RegisterROClass(*model::kTestmodelClasses[i]);
}

inline void UnregisterTestModel()
{
    for (int i = 0; i < model::kTestmodelClassCount; ++i)
        model::UnregisterROClass(*model::kTestmodelClasses[i]);
}

class RegisteredTestModel : public ::testing::Test
{
protected:
    void SetUp() override { RegisterTestModel(); }
    void TearDown() override { UnregisterTestModel(); }
};

} // namespace testsupport

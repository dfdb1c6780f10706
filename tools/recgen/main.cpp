// recgen --out <dir> <schema.rec>...: generates the record classes of the
// schemas into <dir>/model/<family>.h and .cpp (see src/model/schema/README.md).
#include "recgen/RecEmit.h"

#include <iostream>
#include <string>
#include <vector>

int main(int argc, char **argv)
{
    const std::vector<std::string> args(argv + 1, argv + argc);
    return recgen::RunRecgen(args, std::cerr);
}

#include "svcgen/SvcEmit.h"

#include <iostream>

int main(int argc, char **argv)
{
    return svcgen::RunSvcgen(std::vector<std::string>(argv + 1, argv + argc), std::cerr);
}

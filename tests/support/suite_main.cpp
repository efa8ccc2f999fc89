#include "support/test_main.h"

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace KelvuTest {

namespace {
std::map<std::string, SuiteRun> &suites()
{
    static std::map<std::string, SuiteRun> registered;
    return registered;
}
} // namespace

bool registerSuite(const char *name, SuiteRun run)
{
    if (!suites().emplace(name, run).second) {
        std::fprintf(stderr, "two suites are named %s\n", name);
        std::abort();
    }
    return true;
}

} // namespace KelvuTest

// Linked only into the programs that hold several suites: a program with a main of its own never refers to
// registerSuite, so this file stays out of it.
int main(int argc, char *argv[])
{
    const auto &suites = KelvuTest::suites();
    const auto suite = argc > 1 ? suites.find(argv[1]) : suites.end();
    if (suite == suites.end()) {
        std::fprintf(stderr, "usage: %s <suite> [QtTest options]\nsuites:", argv[0]);
        for (const auto &[name, run] : suites)
            std::fprintf(stderr, " %s", name.c_str());
        std::fprintf(stderr, "\n");
        return 2;
    }
    // The suite sees the program's name followed by its own options, as if it were a program of its own.
    std::vector<char *> args{argv[0]};
    args.insert(args.end(), argv + 2, argv + argc);
    args.push_back(nullptr);
    int suiteArgc = argc - 1;
    return suite->second(suiteArgc, args.data());
}

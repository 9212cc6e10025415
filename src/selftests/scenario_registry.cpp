// Scenario test registry: one container created on first use, so that tests
// registering from static initialisers find it whatever order those run in.
#include "selftests/scenario_registry.h"

#include <cstdio>

namespace {

bool validRegistration(const std::deque<ScenarioTest>& tests, const ScenarioTest& test) {
    if (test.flag == nullptr || test.flag[0] == '\0' || test.script == nullptr) {
        std::fprintf(stderr, "Prueba de escenario sin bandera o sin guion: %s\n",
                     test.flag != nullptr ? test.flag : "(null)");
        return false;
    }
    for (const ScenarioTest& other : tests) {
        if (std::string_view(other.flag) == test.flag) {
            std::fprintf(stderr, "Prueba de escenario repetida: %s\n", test.flag);
            return false;
        }
    }
    return true;
}

// A deque keeps the addresses handed out by findScenarioTest valid when more are added.
std::deque<ScenarioTest>& registry() {
    static std::deque<ScenarioTest> tests = [] {
        std::deque<ScenarioTest> list;
        for (const ScenarioTest& test : builtInScenarioTests()) {
            if (validRegistration(list, test)) list.push_back(test);
        }
        return list;
    }();
    return tests;
}

}  // namespace

const std::deque<ScenarioTest>& scenarioTests() { return registry(); }

bool registerScenarioTest(const char* flag, std::int32_t mapKind, ScenarioScript script) {
    return registerScenarioTest(ScenarioTest{flag, mapKind, script});
}

bool registerScenarioTest(const ScenarioTest& test) {
    std::deque<ScenarioTest>& tests = registry();
    if (!validRegistration(tests, test)) return false;
    tests.push_back(test);
    return true;
}

const ScenarioTest* findScenarioTest(std::string_view arg) {
    for (const ScenarioTest& test : registry()) {
        if (arg == test.flag) return &test;
    }
    return nullptr;
}

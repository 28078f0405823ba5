// The unit tests' program. Without options it runs every test; `--test-file=NAME_test.cpp` runs only
// the tests written in that file (ctest runs one entry per test file, side by side; the sharding
// variables of GoogleTest split an entry further). A run that finds no test to run fails.
#include <QGuiApplication>
#include <gtest/gtest.h>

#include <cstring>
#include <iostream>
#include <string>

namespace {

std::string baseName(const std::string& path) {
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool endsWith(const std::string& s, const std::string& end) {
    return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

// Narrows the run to the tests written in `file`. False, with the reason on the error output, when
// the file holds no test, when a filter was given as well, or when some test lies outside every
// test file (ctest's entries, one per test file, would never run it).
bool selectFile(const std::string& file) {
    if (GTEST_FLAG_GET(filter) != "*") {
        std::cerr << "--test-file and --gtest_filter do not combine\n";
        return false;
    }
    const testing::UnitTest& unit = *testing::UnitTest::GetInstance();
    std::string filter;
    for (int i = 0; i < unit.total_test_suite_count(); ++i) {
        const testing::TestSuite& suite = *unit.GetTestSuite(i);
        for (int j = 0; j < suite.total_test_count(); ++j) {
            const testing::TestInfo& test = *suite.GetTestInfo(j);
            std::string written = baseName(test.file());
            std::string name = std::string(suite.name()) + "." + test.name();
            if (!endsWith(written, "_test.cpp")) {
                std::cerr << name << " is written in " << test.file() << ", which is not a test file\n";
                return false;
            }
            if (written == file) filter += (filter.empty() ? "" : ":") + name;
        }
    }
    if (filter.empty()) {
        std::cerr << "no test is written in " << file << "\n";
        return false;
    }
    GTEST_FLAG_SET(filter, filter);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    for (int i = 1; i < argc; ++i) {
        const char* option = "--test-file=";
        if (std::strncmp(argv[i], option, std::strlen(option)) == 0) {
            if (!selectFile(argv[i] + std::strlen(option))) return 1;
        } else {
            std::cerr << "unknown option " << argv[i] << "\n";
            return 1;
        }
    }
    int failed = RUN_ALL_TESTS();
    if (!GTEST_FLAG_GET(list_tests) && testing::UnitTest::GetInstance()->test_to_run_count() == 0) {
        std::cerr << "no test was run\n";
        return 1;
    }
    return failed;
}

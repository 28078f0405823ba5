// Renders a scene to a PNG with the headless stage: `render PATH OUT.png [MS] [x,y ...]`, PATH a
// content path without ".scene" ("menu/lession7/tiandi1"); a scene that cannot load writes no
// picture and exits with 1.
// After MS milliseconds (default 1000) each x,y point is clicked in turn, 500 ms apart, and the
// picture is taken 500 ms after the last click; an argument +MS waits that much longer. Debug
// lines and sounds go to standard error.
#include <QGuiApplication>
#include <cmath>
#include <iostream>
#include <string_view>

#include "app/kinds.h"
#include "stage/headless.h"
#include "stage/number.h"

namespace {

// Arguments read the same under every locale ('.' is the decimal point, ',' parts a point).
bool number(std::string_view s, double& v) { return !s.empty() && stage::readNumber(s, v) == s.size() && std::isfinite(v); }

// A wait in milliseconds: at most ten minutes of the scene's time.
bool wait(std::string_view s, double& ms) { return number(s, ms) && ms >= 0 && ms <= 600000; }

// A point on or near the window: each coordinate at most a million either way.
bool point(std::string_view s, QPointF& p) {
    size_t comma = s.find(',');
    double x = 0, y = 0;
    if (comma == std::string_view::npos || !number(s.substr(0, comma), x) || !number(s.substr(comma + 1), y) ||
        std::abs(x) > 1e6 || std::abs(y) > 1e6)
        return false;
    p = QPointF(x, y);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc < 3) {
        std::cerr << "usage: render PATH OUT.png [MS] [x,y ...]   (PATH: a content path without .scene)\n";
        return 2;
    }
    double first = 1000;
    if (argc > 3 && !wait(argv[3], first)) {
        std::cerr << "render: '" << argv[3] << "' is not a wait in milliseconds (0 to 600000)\n";
        return 2;
    }
    stage::Headless h(courseware::registerKinds);
    if (!h.load(argv[1]).holdsScene()) {
        for (const auto& l : h.debugLines()) std::cerr << "debug: " << l << "\n";
        std::cerr << "render: the scene '" << argv[1] << "' cannot load (a content path without .scene, such as "
                  << "menu/lession7/tiandi1)\n";
        return 1;
    }
    h.advance(first);
    for (int i = 4; i < argc; ++i) {
        double ms = 0;
        QPointF p;
        if (argv[i][0] == '+' && wait(argv[i] + 1, ms)) {
            h.advance(ms);
        } else if (point(argv[i], p)) {
            h.click(p);
            h.advance(500);
        } else {
            std::cerr << "render: '" << argv[i] << "' is neither a point x,y nor a wait +MS\n";
            return 2;
        }
    }
    for (const auto& l : h.debugLines()) std::cerr << "debug: " << l << "\n";
    for (const auto& l : h.soundLog()) std::cerr << "sound: " << l << "\n";
    if (!h.renderPng(argv[2])) {
        std::cerr << "cannot write " << argv[2] << "\n";
        return 1;
    }
    return 0;
}

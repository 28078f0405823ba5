// Renders a scene to a PNG with the headless stage: `render PATH OUT.png [MS] [x,y ...]`.
// After MS milliseconds (default 1000) each x,y point is clicked in turn, 500 ms apart, and the
// picture is taken 500 ms after the last click; an argument +MS waits that much longer. Debug
// lines and sounds go to standard error.
#include <QGuiApplication>
#include <iostream>

#include "screens/kinds.h"
#include "stage/headless.h"

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc < 3) {
        std::cerr << "usage: render SCENE OUT.png [MS] [x,y ...]\n";
        return 2;
    }
    stage::Headless h(courseware::registerKinds);
    h.load(argv[1]);
    h.advance(argc > 3 ? std::atof(argv[3]) : 1000);
    for (int i = 4; i < argc; ++i) {
        double x = 0, y = 0;
        if (argv[i][0] == '+') {
            h.advance(std::atof(argv[i] + 1));
        } else if (std::sscanf(argv[i], "%lf,%lf", &x, &y) == 2) {
            h.click(QPointF(x, y));
            h.advance(500);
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

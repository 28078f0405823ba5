// Helpers for tests that run real content or small fixture scenes on the headless stage.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "screens/kinds.h"
#include "shell/shell.h"
#include "stage/headless.h"
#include "tests/navigate.h"

namespace testing_support {

std::string fixtureDir();

// Scene text: after `sceneLine`, symbols s0 .. s(n-1), each placing the next `each` times and
// holding a rectangle; the scene places s0 named `name`.
std::string chainedSymbols(const std::string& sceneLine, int n, int each, const std::string& name);

// A headless stage with the courseware's kinds over the real content.
struct Courseware : stage::Headless {
    Courseware() : stage::Headless(courseware::registerKinds) {}
    // Runs the shell past its start-up delay until the cover shows.
    courseware::Shell& startShell();
    courseware::Shell* shell() const;
    // Opens a screen through the shell's own navigation: lesson N, then the contents item or page.
    void openPath(int lesson, const std::string& page);
    // The root of the screen that the shell shows now (the slot of the latest completed load).
    stage::Clip* screenRoot() const;
    // The screen object running it.
    template <class T>
    T* screen() const {
        stage::Clip* r = screenRoot();
        return r && r->scene() ? dynamic_cast<T*>(r->scene()->screen()) : nullptr;
    }
    // An element of the current screen by name.
    stage::Element* el(const std::string& name) const;
    // The centre of the part of an element that takes the pointer, in window coordinates.
    QPointF at(const std::string& name) const;
    void clickEl(const std::string& name);
    bool hasLine(const std::string& line) const;
    int countLines(const std::string& line) const;
};

}  // namespace testing_support

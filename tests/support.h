// Helpers for tests that run real content or small fixture scenes on the headless stage.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "app/kinds.h"
#include "screens/fillin/tilefill.h"
#include "screens/games/cards.h"
#include "shell/shell.h"
#include "stage/headless.h"
#include "tests/navigate.h"

namespace testing_support {

std::string fixtureDir();
// A content path as a test's name: "menu/lession2/tiandi3" is "menu_lession2_tiandi3".
std::string testNameOf(const std::string& path);
// The content paths ("menu/lession2/tiandi3") of every scene whose screen kind is one of `kinds`.
std::vector<std::string> scenesOfKinds(const std::vector<std::string>& kinds);

// Scene text: after `sceneLine`, symbols s0 .. s(n-1), each placing the next `each` times and
// holding a rectangle; the scene places s0 named `name`.
std::string chainedSymbols(const std::string& sceneLine, int n, int each, const std::string& name);

// A headless stage with the courseware's kinds over the real content.
struct Courseware : stage::Headless {
    Courseware() : stage::Headless(courseware::registerKinds) {}
    // Runs the shell past its start-up delay until the cover shows; null when the shell's scene
    // did not load.
    courseware::Shell* startShell();
    courseware::Shell* shell() const;
    // Opens a screen through the shell's own navigation: lesson N, then the contents item or page.
    void openPath(int lesson, const std::string& page);
    // Starts the shell and opens a scene by its content path ("menu/lession<N>/<page>").
    void openScene(const std::string& path);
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
    QPointF at(const stage::Element& e) const;
    // The window box of the shown, enabled parts of an element (empty when it shows none).
    static QRectF pointerBox(const stage::Element& e);
    void clickEl(const std::string& name);
    bool hasLine(const std::string& line) const;
    int countLines(const std::string& line) const;
};

// ---- Pointer moves as a child makes them ----------------------------------------------------------

// A frame of the screens' 24 frames a second, and a little more.
inline constexpr double kFrameMs = 1000.0 / 24 + 1;
// The pointer goes to a point, what follows it (a pen in hand) catches up for a frame, then the
// click there.
void tap(Courseware& c, QPointF p);
// Picks a pen up, unless it is in hand already (its tip at the pointer once it has caught up):
// a tap on the pen in hand would fall through it onto what lies beneath.
void takePen(Courseware& c, const std::string& pen);
// Takes a colour pen in hand and taps the origin of each cell with it.
void colourCells(Courseware& c, const std::string& pen, const std::vector<std::string>& cells);
// Presses at a point, moves over two frames to another and releases there.
void dragAlong(Courseware& c, QPointF from, QPointF to);
// Grabs a piece at the centre of its box and drags it so that its origin lands on `target`.
void dropPiece(Courseware& c, const stage::Element& piece, QPointF target);

// ---- Tile fill-in screens driven as a child would ----------------------------------------------

// Rests the pointer on a tile for a tick (a pen in hand catches up with it), presses it, lets its
// copy follow the pointer to a point over two ticks, and releases there.
void dragTile(Courseware& c, QPointF tile, QPointF to);
// Fills every judged cell with the given labels (by cell group, "99" leaves a cell empty) by
// dragging tile copies; false when a label has no tile or a cell does not take it.
bool fillWith(Courseware& c, const courseware::TileFillScreen& s, const std::vector<std::vector<std::string>>& labels);
bool fillWith(Courseware& c, const courseware::TileFill& fill, const std::vector<std::vector<std::string>>& labels);
// A right filling from the screen's rules: key entries (the first of alternatives), any other tile
// for open cells, and addends for sum rows found within the copy limits; groups that are never
// judged get no labels.
std::vector<std::vector<std::string>> rightFilling(const courseware::TileFillScreen& s, const std::vector<std::string>& tiles);
std::vector<std::vector<std::string>> rightFilling(const courseware::TileFill& fill,
                                                   const std::vector<courseware::TileFillData::Rule>& rules,
                                                   const std::vector<std::string>& tiles);
// The labels the screen's source tiles show, in tile order.
std::vector<std::string> tileLabels(Courseware& c, const courseware::TileFillScreen& s);
std::vector<std::string> tileLabels(Courseware& c, const courseware::TileFill& fill);

// ---- Number cards driven as a child would --------------------------------------------------------

// Rests the pointer on a card's origin for a tick, presses it there, drags it so that its origin
// comes to `to`, and releases there.
void dragCard(Courseware& c, const stage::Element& card, QPointF to);
// Lays labels on the cells b0.. in order, each with a card of that label not used yet; "99" leaves
// a cell empty. False when the cards run out or a cell does not take its card.
bool layCards(Courseware& c, const courseware::NumberCards& cards, const std::vector<std::string>& labels);
// Labels for the cells b0.. that the check judges right, made of the cards' own labels: the key,
// or found among the cards for pair sums, the sum relation and minus-nine rows (empty when the
// cards make none).
std::vector<std::string> rightCards(const courseware::NumberCards& cards, const courseware::CardCheck& rule);

// ---- Any judged screen solved from its data -------------------------------------------------------

// Lays a right answer on the screen the shell shows, with the pointer as a child would, from what
// the screen's data asks for: tiles and cards on their cells, circles, rings, lines between the
// matching items, the dot path, the pieces in their containers, colours on the cells and the
// pieces on their targets. Starts from the screen as it opens (or after restart) and leaves the
// check mark to the caller. False when the screen is not judged or the answer could not be laid.
bool layRightAnswer(Courseware& c);

}  // namespace testing_support

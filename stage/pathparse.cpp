/*
 * Reads path text in one pass, appending each command to the painter path as soon as its numbers
 * are read. The current point, the start of the subpath, the last control point and the previous
 * command carry over from one turn of the loop to the next. On failure the reason goes into why,
 * and out keeps whatever was added before the error.
 */
#include "stage/pathparse.h"

#include <cctype>
#include <vector>

#include "stage/number.h"

namespace stage {

bool parseSvgPath(const std::string& d, QPainterPath& out, std::string& why) {
    size_t i = 0;
    auto skip = [&] {
        while (i < d.size() && (std::isspace(static_cast<unsigned char>(d[i])) || d[i] == ',')) ++i;
    };
    auto number = [&](double& v) {
        skip();
        if (i >= d.size()) return false;
        // Numbers need no separator between them: "10-5" reads as 10, then -5.
        size_t used = readNumber(std::string_view(d).substr(i), v);
        if (used == 0) return false;
        i += used;
        return true;
    };
    QPointF cur, startPt, lastCtrl;
    char cmd = 0, prev = 0;
    int guard = 0;
    while (true) {
        skip();
        if (i >= d.size()) break;
        // Each repeated set of numbers takes a turn too, so "L" followed by 20 pairs counts as 20.
        if (++guard > kMaxPathPoints) {
            why = "the path has more than " + std::to_string(kMaxPathPoints) + " points, the most a shape may have";
            return false;
        }
        if (std::isalpha(static_cast<unsigned char>(d[i]))) {
            cmd = d[i++];
        } else if (!cmd) {
            why = "path data must start with a command such as M";
            return false;
        }
        bool rel = std::islower(static_cast<unsigned char>(cmd));
        char c = static_cast<char>(std::toupper(static_cast<unsigned char>(cmd)));
        // Fixed before the command moves cur, so every point of a relative curve counts from the
        // curve's start: at (10,10), "c1 2 3 4 5 6" ends at (15,16).
        QPointF base = rel ? cur : QPointF(0, 0);
        double a[6];
        auto need = [&](int n) {
            for (int k = 0; k < n; ++k)
                if (!number(a[k])) {
                    why = std::string("the command ") + cmd + " needs " + std::to_string(n) + " numbers";
                    return false;
                }
            return true;
        };
        switch (c) {
        case 'M':
            if (!need(2)) return false;
            cur = base + QPointF(a[0], a[1]);
            out.moveTo(cur);
            startPt = cur;
            // More pairs after a move draw lines: "M0 0 10 0" moves to (0,0), then draws to
            // (10,0).
            cmd = rel ? 'l' : 'L';
            break;
        case 'L':
            if (!need(2)) return false;
            cur = base + QPointF(a[0], a[1]);
            out.lineTo(cur);
            break;
        case 'H':
            if (!need(1)) return false;
            cur.setX((rel ? cur.x() : 0) + a[0]);
            out.lineTo(cur);
            break;
        case 'V':
            if (!need(1)) return false;
            cur.setY((rel ? cur.y() : 0) + a[0]);
            out.lineTo(cur);
            break;
        case 'C':
            if (!need(6)) return false;
            lastCtrl = base + QPointF(a[2], a[3]);
            out.cubicTo(base + QPointF(a[0], a[1]), lastCtrl, base + QPointF(a[4], a[5]));
            cur = base + QPointF(a[4], a[5]);
            break;
        case 'S': {
            if (!need(4)) return false;
            // Mirrors the last control point about cur for a smooth join: cur (10,10) and control
            // (8,6) give (12,14). After any other command there is nothing to mirror.
            QPointF c1 = (prev == 'C' || prev == 'S') ? 2 * cur - lastCtrl : cur;
            lastCtrl = base + QPointF(a[0], a[1]);
            out.cubicTo(c1, lastCtrl, base + QPointF(a[2], a[3]));
            cur = base + QPointF(a[2], a[3]);
            break;
        }
        case 'Q':
            if (!need(4)) return false;
            lastCtrl = base + QPointF(a[0], a[1]);
            out.quadTo(lastCtrl, base + QPointF(a[2], a[3]));
            cur = base + QPointF(a[2], a[3]);
            break;
        case 'T': {
            if (!need(2)) return false;
            QPointF c1 = (prev == 'Q' || prev == 'T') ? 2 * cur - lastCtrl : cur;
            // The mirrored point is stored so that a following T mirrors it in turn.
            lastCtrl = c1;
            out.quadTo(c1, base + QPointF(a[0], a[1]));
            cur = base + QPointF(a[0], a[1]);
            break;
        }
        case 'Z':
            out.closeSubpath();
            // A relative command after Z counts from the subpath's start.
            cur = startPt;
            cmd = 0;  // numbers may not follow Z without a new command
            break;
        default:
            why = std::string("unknown path command ") + cmd;
            return false;
        }
        prev = c;
    }
    // QPainterPath also counts a lone move as empty, so "M5 5" is refused.
    if (out.isEmpty()) {
        why = "the path is empty";
        return false;
    }
    return true;
}

}  // namespace stage

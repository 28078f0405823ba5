// Speaks every narration text of the content into a WAV file with espeak-ng. The file name comes
// from the text and the voice settings, so an unchanged text is never spoken again. A narration
// of several lines is also spoken line by line.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <iostream>
#include <map>

#include "stage/scenedef.h"
#include "tools/contentrules.h"

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc < 3) {
        std::cerr << "usage: voicegen CONTENT_DIR VOICE_DIR\n";
        return 2;
    }
    std::string content = argv[1], voice = argv[2];
    QDir().mkpath(QString::fromStdString(voice));
    stage::SceneLibrary lib(content, voice);
    std::map<std::string, stage::SoundDef> todo;  // by file
    int failed = 0;
    for (const auto& path : contentrules::scenePaths(lib.contentRoot())) {
        std::string err;
        auto def = lib.scene(path, err);
        if (!def) {
            std::cerr << err << "\n";
            ++failed;
            continue;
        }
        for (const auto& s : def->sounds) {
            if (!s.second.isNarration()) continue;
            // A narration of several lines (a story's words, one line per picture) is also spoken
            // line by line, so that the content check can time its pictures to each line.
            auto lines = contentrules::narrationLines(s.second, lib.voiceDir());
            if (lines.size() < 2) lines.clear();
            lines.push_back(s.second);
            for (const auto& l : lines)
                if (!QFile::exists(QString::fromStdString(l.file))) todo[l.file] = l;
        }
    }
    if (failed) return 1;
    if (todo.empty()) return 0;
    QString espeak = QStandardPaths::findExecutable("espeak-ng");
    if (espeak.isEmpty()) {
        std::cerr << "voicegen: espeak-ng is not installed; the README's set-up command installs it\n";
        return 1;
    }
    std::cout << "speaking " << todo.size() << " narration(s)\n";
    std::vector<const stage::SoundDef*> queue;
    for (auto& t : todo) queue.push_back(&t.second);
    size_t next = 0;
    constexpr int kParallel = 8;
    std::vector<std::unique_ptr<QProcess>> running;
    std::map<QProcess*, const stage::SoundDef*> jobs;
    while (next < queue.size() || !running.empty()) {
        while (running.size() < kParallel && next < queue.size()) {
            const stage::SoundDef* s = queue[next++];
            auto p = std::make_unique<QProcess>();
            QString tmp = QString::fromStdString(s->file) + ".part";
            // The words go in on standard input, so that no text is ever read as an option.
            QStringList args{"-v", QString::fromStdString(s->voice), "-s", QString::number(s->speed), "-p",
                             QString::number(s->pitch), "-w", tmp, "--stdin"};
            // A pause to think (<break time="3s"/>) is markup: such a text is read as SSML.
            if (s->say.find("<break") != std::string::npos) args.prepend("-m");
            p->start(espeak, args);
            p->write(QByteArray::fromStdString(s->say));
            p->closeWriteChannel();
            jobs[p.get()] = s;
            running.push_back(std::move(p));
        }
        for (auto i = running.begin(); i != running.end();) {
            QProcess* p = i->get();
            if (p->state() != QProcess::NotRunning) {
                p->waitForFinished(10);
                if (p->state() != QProcess::NotRunning) {
                    ++i;
                    continue;
                }
            }
            const stage::SoundDef* s = jobs[p];
            QString tmp = QString::fromStdString(s->file) + ".part";
            if (p->exitStatus() != QProcess::NormalExit || p->exitCode() != 0) {
                std::cerr << "voicegen: espeak-ng failed on \"" << s->say << "\": "
                          << p->readAllStandardError().toStdString() << "\n";
                QFile::remove(tmp);
                ++failed;
            } else {
                QFile::remove(QString::fromStdString(s->file));
                QFile::rename(tmp, QString::fromStdString(s->file));
            }
            jobs.erase(p);
            i = running.erase(i);
        }
    }
    return failed ? 1 : 0;
}

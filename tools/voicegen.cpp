// Speaks every narration text of the content into a WAV file with espeak-ng. The file name comes
// from the text and the voice settings, so an unchanged text is never spoken again while the
// speech engine stays the same: the engine's version is kept in the voice folder, and a new one
// speaks everything again. A narration of several lines (a story's words) is also spoken line by
// line, and the length of each line is kept beside its WAV file (storytiming.h); the lines' own
// WAV files are not kept. Files that no narration uses any more are removed.
// `voicegen CONTENT_DIR VOICE_DIR`
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <iostream>
#include <map>
#include <set>

#include "screens/presentation/storytiming.h"
#include "stage/stage.h"
#include "tools/contentrules.h"

namespace storytiming = courseware::storytiming;

namespace {

// What one run of espeak-ng speaks, and into which file.
struct Job {
    stage::SoundDef sound;
    QString out;
};

// The first line espeak-ng prints of its version ("eSpeak NG text-to-speech: 1.51 ..."), or empty.
QString engineVersion(const QString& espeak) {
    QProcess p;
    p.start(espeak, {"--version"});
    if (!p.waitForFinished(30000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) return {};
    return QString::fromUtf8(p.readAllStandardOutput()).section('\n', 0, 0).trimmed();
}

QString readStamp(const QString& file) {
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()).trimmed() : QString();
}

// Runs the jobs, at most eight at a time; the failed ones are reported and their files removed.
int speak(const QString& espeak, const std::vector<Job>& jobs) {
    int failed = 0;
    size_t next = 0;
    constexpr size_t kParallel = 8;
    std::vector<std::pair<std::unique_ptr<QProcess>, const Job*>> running;
    while (next < jobs.size() || !running.empty()) {
        while (running.size() < kParallel && next < jobs.size()) {
            const Job& j = jobs[next++];
            const stage::SoundDef& s = j.sound;
            auto p = std::make_unique<QProcess>();
            // The words go in on standard input, so that no text is ever read as an option.
            QStringList args{"-v", QString::fromStdString(s.voice), "-s", QString::number(s.speed), "-p",
                             QString::number(s.pitch), "-w", j.out, "--stdin"};
            // A pause to think (<break time="3s"/>) is markup: such a text is read as SSML.
            if (s.say.find("<break") != std::string::npos) args.prepend("-m");
            p->start(espeak, args);
            p->write(QByteArray::fromStdString(s.say));
            p->closeWriteChannel();
            running.emplace_back(std::move(p), &j);
        }
        for (auto i = running.begin(); i != running.end();) {
            QProcess* p = i->first.get();
            if (p->state() != QProcess::NotRunning) {
                p->waitForFinished(10);
                if (p->state() != QProcess::NotRunning) {
                    ++i;
                    continue;
                }
            }
            if (p->exitStatus() != QProcess::NormalExit || p->exitCode() != 0) {
                std::cerr << "voicegen: espeak-ng failed on \"" << i->second->sound.say
                          << "\": " << p->readAllStandardError().toStdString() << "\n";
                QFile::remove(i->second->out);
                ++failed;
            }
            i = running.erase(i);
        }
    }
    return failed;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc < 3) {
        std::cerr << "usage: voicegen CONTENT_DIR VOICE_DIR\n";
        return 2;
    }
    std::string content = argv[1], voice = argv[2];
    QDir voiceDir(QString::fromStdString(voice));
    QDir().mkpath(voiceDir.path());
    stage::SceneLibrary lib(content, voice);
    std::map<std::string, stage::SoundDef> narrations;  // by spoken file
    int failed = 0;
    for (const auto& path : contentrules::scenePaths(lib.contentRoot())) {
        std::string err;
        auto def = lib.scene(path, err);
        if (!def) {
            std::cerr << err << "\n";
            ++failed;
            continue;
        }
        for (const auto& s : def->sounds)
            if (s.second.isNarration() && !s.second.file.empty()) narrations[s.second.file] = s.second;
    }
    if (failed) return 1;

    // Every file the narrations use: each WAV, and the line lengths of those of several lines.
    std::set<QString> used;
    for (const auto& [file, s] : narrations) {
        used.insert(QString::fromStdString(file));
        if (storytiming::lines(s).size() > 1) used.insert(QString::fromStdString(storytiming::linesFile(s)));
    }
    const QString stamp = voiceDir.filePath("espeak-ng.version");
    QString espeak = QStandardPaths::findExecutable("espeak-ng");
    QString version = espeak.isEmpty() ? QString() : engineVersion(espeak);
    // Without a version to compare (no espeak-ng here), what was spoken stays.
    bool newEngine = !version.isEmpty() && readStamp(stamp) != version;

    // What is left of an earlier build: files of texts no narration has any more, and unfinished
    // ones. Another engine's voice is spoken again.
    static const QRegularExpression ours("^[0-9a-f]{16}\\.(wav|lines)$");
    for (const QString& name : voiceDir.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        QString path = voiceDir.filePath(name);
        bool stale = name.endsWith(".part") || (ours.match(name).hasMatch() && (!used.count(path) || newEngine));
        if (stale) QFile::remove(path);
    }
    if (newEngine) QFile::remove(stamp);

    std::vector<Job> wavs, lineJobs;
    std::vector<std::pair<const stage::SoundDef*, std::vector<QString>>> timings;  // narration, its lines' files
    for (const auto& [file, s] : narrations) {
        if (!QFile::exists(QString::fromStdString(file))) wavs.push_back({s, QString::fromStdString(file) + ".part"});
        auto lines = storytiming::lines(s);
        if (lines.size() < 2 || QFile::exists(QString::fromStdString(storytiming::linesFile(s)))) continue;
        std::vector<QString> outs;
        for (size_t k = 0; k < lines.size(); ++k) {
            outs.push_back(QString::fromStdString(storytiming::linesFile(s)) + "." + QString::number(k) + ".wav.part");
            lineJobs.push_back({lines[k], outs.back()});
        }
        timings.emplace_back(&s, outs);
    }
    if (wavs.empty() && lineJobs.empty()) return 0;
    if (espeak.isEmpty() || version.isEmpty()) {
        std::cerr << "voicegen: espeak-ng is not installed (or does not run); the README's set-up command installs it\n";
        return 1;
    }
    std::cout << "speaking " << wavs.size() << " narration(s) and " << lineJobs.size() << " line(s) of "
              << timings.size() << " story(ies) with " << version.toStdString() << "\n";
    std::vector<Job> all = wavs;
    all.insert(all.end(), lineJobs.begin(), lineJobs.end());
    failed = speak(espeak, all);
    for (const Job& j : wavs) {
        QString file = j.out.chopped(5);
        if (!QFile::exists(j.out)) continue;
        QFile::remove(file);
        if (!QFile::rename(j.out, file)) {
            std::cerr << "voicegen: cannot write " << file.toStdString() << "\n";
            ++failed;
        }
    }
    for (const auto& [s, outs] : timings) {
        std::vector<double> seconds;
        for (const QString& out : outs) {
            double ms = stage::wavDurationMs(out.toStdString());
            if (ms > 0) seconds.push_back(ms / 1000);
            QFile::remove(out);
        }
        if (seconds.size() != outs.size()) continue;  // reported above
        if (!storytiming::writeSpokenLines(storytiming::linesFile(*s), seconds)) {
            std::cerr << "voicegen: cannot write " << storytiming::linesFile(*s) << "\n";
            ++failed;
        }
    }
    if (failed) return 1;
    QFile f(stamp);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(version.toUtf8() + "\n") < 0) {
        std::cerr << "voicegen: cannot write " << stamp.toStdString() << "\n";
        return 1;
    }
    return 0;
}

#pragma once
// Two channels, kept apart so tests can compare the game's own lines exactly:
//  - GameLog: the lines the game itself writes (its design quotes them letter for letter).
//  - Diag: engine diagnostics about misuse and bad data (name the object/field/file, then recover).
// Both have three levels (info, warning, error) and print to stderr by default; tests capture
// them with a LogCapture. A game line's text never carries its level: tests compare the text
// and the level apart.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogChannel { Game, Diagnostic };
enum class DiagLevel { Info, Warning, Error };
using LogLevel = DiagLevel;

struct LogLine {
    LogChannel channel;
    DiagLevel level;
    std::string text;
};

class GameLog {
public:
    // One line of the game's log, exactly as given.
    static void Write(std::string_view line);
    static void Warning(std::string_view line);
    static void Error(std::string_view line);
};

class Diag {
public:
    static void Info(std::string_view message);
    static void Warning(std::string_view message);
    static void Error(std::string_view message);
    // Counts since process start, so a run can report how many errors it met.
    static int ErrorCount();
};

// Routes every line to the sinks; the default sink writes to stderr unless muted.
class LogRouter {
public:
    using Sink = std::function<void(const LogLine&)>;
    static int AddSink(Sink sink);
    static void RemoveSink(int id);
    // Quiet mode keeps stderr clean (benchmarks, tests) without touching the sinks.
    static void SetEchoToStderr(bool echo);
    static void Dispatch(const LogLine& line);
};

// Collects lines for the lifetime of the object (RAII); tests read Game() and Diagnostics().
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<LogLine>& Lines() const { return lines_; }
    std::vector<std::string> Game() const;
    // The game's lines of one level only.
    std::vector<std::string> Game(LogLevel level) const;
    std::vector<std::string> Diagnostics() const;
    bool HasDiagnosticContaining(std::string_view needle) const;
    void Clear() { lines_.clear(); }

private:
    int sinkId_ = -1;
    std::vector<LogLine> lines_;
};

}  // namespace engine

/*
 * Turns each call on the two log channels into a LogLine and hands it to one routing point, which
 * prints it to stderr if echo is on and then passes it to the registered sinks. The sinks, the
 * echo switch and the error count live in a single process-wide Router. LogCapture is one such
 * sink: it registers itself on construction, stores the lines it receives and filters them by
 * channel and level on request.
 */
#include "engine/core/Log.h"

#include <cstdio>
#include <map>

namespace engine {
namespace {

struct Router {
    // Ordered by id, and ids only grow, so sinks run in the order they were added.
    std::map<int, LogRouter::Sink> sinks;
    int nextId = 1;
    bool echo = true;
    int errors = 0;
};

// Built on first use, so logging already works during the static initialisation of other
// translation units.
Router& router() {
    static Router r;
    return r;
}

void emit(LogChannel channel, DiagLevel level, std::string_view text) {
    LogRouter::Dispatch(LogLine{channel, level, std::string(text)});
}

}  // namespace

void GameLog::Write(std::string_view line) { emit(LogChannel::Game, DiagLevel::Info, line); }
void GameLog::Warning(std::string_view line) { emit(LogChannel::Game, DiagLevel::Warning, line); }
void GameLog::Error(std::string_view line) { emit(LogChannel::Game, DiagLevel::Error, line); }

void Diag::Info(std::string_view message) { emit(LogChannel::Diagnostic, DiagLevel::Info, message); }
void Diag::Warning(std::string_view message) { emit(LogChannel::Diagnostic, DiagLevel::Warning, message); }
void Diag::Error(std::string_view message) {
    // Counted before dispatch, so a sink that reads ErrorCount() sees this error included.
    // GameLog::Error does not add to the count.
    ++router().errors;
    emit(LogChannel::Diagnostic, DiagLevel::Error, message);
}
int Diag::ErrorCount() { return router().errors; }

int LogRouter::AddSink(Sink sink) {
    // Ids are not handed out again after removal, so removing an old id twice cannot drop a newer
    // sink.
    int id = router().nextId++;
    router().sinks.emplace(id, std::move(sink));
    return id;
}

void LogRouter::RemoveSink(int id) { router().sinks.erase(id); }

void LogRouter::SetEchoToStderr(bool echo) { router().echo = echo; }

void LogRouter::Dispatch(const LogLine& line) {
    Router& r = router();
    if (r.echo) {
        const char* prefix = "";
        if (line.channel == LogChannel::Diagnostic) {
            prefix = line.level == DiagLevel::Error     ? "[engine:error] "
                     : line.level == DiagLevel::Warning ? "[engine:warning] "
                                                        : "[engine] ";
        } else {
            // The prefix goes to stderr only; sinks receive the bare text and read the level from
            // the line.
            prefix = line.level == DiagLevel::Error ? "[error] " : line.level == DiagLevel::Warning ? "[warning] " : "";
        }
        std::fprintf(stderr, "%s%s\n", prefix, line.text.c_str());
    }
    // Copy: a sink may remove itself while we iterate.
    auto sinks = r.sinks;
    // A sink added during this loop is missing from the copy and gets its first call with the next
    // line.
    for (auto& [id, sink] : sinks) sink(line);
}

LogCapture::LogCapture() {
    // The sink holds this object's address, which is why copying is deleted; the destructor
    // unregisters it before lines_ is destroyed.
    sinkId_ = LogRouter::AddSink([this](const LogLine& l) { lines_.push_back(l); });
}

LogCapture::~LogCapture() { LogRouter::RemoveSink(sinkId_); }

std::vector<std::string> LogCapture::Game() const {
    std::vector<std::string> out;
    for (auto& l : lines_)
        if (l.channel == LogChannel::Game) out.push_back(l.text);
    return out;
}

std::vector<std::string> LogCapture::Game(LogLevel level) const {
    std::vector<std::string> out;
    for (auto& l : lines_)
        if (l.channel == LogChannel::Game && l.level == level) out.push_back(l.text);
    return out;
}

std::vector<std::string> LogCapture::Diagnostics() const {
    std::vector<std::string> out;
    for (auto& l : lines_)
        if (l.channel == LogChannel::Diagnostic) out.push_back(l.text);
    return out;
}

bool LogCapture::HasDiagnosticContaining(std::string_view needle) const {
    for (auto& l : lines_)
        if (l.channel == LogChannel::Diagnostic && l.text.find(needle) != std::string::npos) return true;
    return false;
}

}  // namespace engine

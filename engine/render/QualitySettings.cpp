/*
 * Reads the quality table from JSON text, falls back to three built-in rows, and keeps track of
 * the row in use. All state is static: the table, the chosen index, the applied copy handed out by
 * current(), a pending flag and a revision counter. Both ways of filling the table end by calling
 * SetQualityLevel with the default index and expensive changes allowed, so the applied copy then
 * equals a whole row. A later change of level may hold back resolution and render scale until
 * ApplyPendingExpensiveChanges copies the full row.
 */
#include "engine/render/QualitySettings.h"

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/scene/Content.h"

namespace engine {
namespace {

// The values are matched to the fields of QualityLevel by position, so reordering that struct
// means reordering these rows too. Low, for example, has shadows off, a 20 m shadow distance and a
// render scale of 0.6.
std::vector<QualityLevel> builtInTable() {
    QualityLevel low{"Low", false, 512, 20.0f, 0.6f, 120.0f, 300};
    QualityLevel medium{"Medium", true, 1024, 35.0f, 0.8f, 200.0f, 1000};
    QualityLevel high{"High", true, 2048, 60.0f, 1.0f, 350.0f, 3000};
    return {low, medium, high};
}

struct TableFault {
    std::string where;
    std::string what;
};

// An absent key counts as success and leaves out at its default. On failure out is untouched and
// fault says where and what, so a chain of calls joined by || stops at the first bad key and
// reports that one.
template <class T>
bool readNumber(const nlohmann::json& row, const char* key, T& out, double lo, double hi, TableFault& fault,
                const std::string& where) {
    auto it = row.find(key);
    if (it == row.end()) return true;  // keeps the default
    if (!it->is_number()) {
        fault = {where + ", key '" + key + "'", "must be a number"};
        return false;
    }
    double v = it->get<double>();
    // Negating the in-range test also refuses a NaN, which would slip through separate below and
    // above tests.
    if (!(v >= lo && v <= hi)) {
        fault = {where + ", key '" + key + "'", "must be in " + std::to_string(lo) + ".." + std::to_string(hi)};
        return false;
    }
    if constexpr (std::is_integral_v<T>) {
        // Whole-number fields accept 1024.0 but refuse 1024.5, because the cast to T gives 1024
        // and no longer equals v. The range check has to come first, since casting a double that
        // does not fit T is undefined.
        if (v != static_cast<double>(static_cast<T>(v))) {
            fault = {where + ", key '" + key + "'", "must be a whole number"};
            return false;
        }
    }
    out = static_cast<T>(v);
    return true;
}

}  // namespace

bool QualitySettings::LoadTable(std::string_view contentPath) {
    std::string error;
    auto text = Content::ReadText(contentPath, &error);
    if (!text) {
        Diag::Warning("QualitySettings: cannot read '" + std::string(contentPath) + "' (" + error +
                      "); using the built-in table");
        UseBuiltInTable();
        return false;
    }
    // A failed LoadFromJson leaves the previous table in place, so the fallback has to be made
    // here. Code that calls LoadFromJson directly keeps whatever table it had.
    if (!LoadFromJson(*text, std::string(contentPath))) {
        UseBuiltInTable();
        return false;
    }
    return true;
}

bool QualitySettings::LoadFromJson(const std::string& text, const std::string& file) {
    // With exceptions turned off, a syntax error comes back as a discarded value, which the check
    // below catches.
    nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
    auto fail = [&](const std::string& where, const std::string& what) {
        Diag::Error("QualitySettings: '" + file + "' " + where + ": " + what + "; table not changed");
        return false;
    };
    if (doc.is_discarded() || !doc.is_object()) return fail("", "is not a JSON object");
    auto levels = doc.find("levels");
    if (levels == doc.end() || !levels->is_array() || levels->empty())
        return fail("key 'levels'", "must be a non-empty array");

    // Rows collect in a local table that replaces table_ only after the last check, so a fault in
    // any row or in defaultLevel leaves the current settings as they were.
    std::vector<QualityLevel> table;
    for (size_t i = 0; i < levels->size(); ++i) {
        const auto& row = (*levels)[i];
        std::string where = "levels[" + std::to_string(i) + "]";
        if (!row.is_object()) return fail(where, "must be an object");
        for (auto& [key, value] : row.items()) {
            static const char* known[] = {"name", "shadows", "shadowResolution", "shadowDistance",
                                          "renderScale", "drawDistance", "maxParticles"};
            bool ok = false;
            // Refusing unknown keys makes a misspelt setting show up as an error instead of
            // silently keeping its default.
            for (const char* k : known) ok = ok || key == k;
            if (!ok) return fail(where, "unknown key '" + key + "'");
        }
        QualityLevel q;
        auto name = row.find("name");
        if (name == row.end() || !name->is_string() || name->get<std::string>().empty())
            return fail(where + ", key 'name'", "must be a non-empty string");
        q.name = name->get<std::string>();
        if (auto s = row.find("shadows"); s != row.end()) {
            if (!s->is_boolean()) return fail(where + ", key 'shadows'", "must be true or false");
            q.shadows = s->get<bool>();
        }
        TableFault fault;
        if (!readNumber(row, "shadowResolution", q.shadowResolution, 128, 8192, fault, where) ||
            !readNumber(row, "shadowDistance", q.shadowDistance, 1, 10000, fault, where) ||
            !readNumber(row, "renderScale", q.renderScale, 0.25, 1, fault, where) ||
            !readNumber(row, "drawDistance", q.drawDistance, 1, 100000, fault, where) ||
            !readNumber(row, "maxParticles", q.maxParticles, 0, 1000000, fault, where))
            return fail(fault.where, fault.what);
        for (const auto& other : table)
            if (other.name == q.name) return fail(where + ", key 'name'", "'" + q.name + "' is used twice");
        table.push_back(q);
    }
    int def = 0;
    if (auto d = doc.find("defaultLevel"); d != doc.end()) {
        // The index is checked against the new rows, not the table still in use: with three
        // levels, 2 is accepted and 3 refused.
        if (!d->is_number_integer() || d->get<int>() < 0 || d->get<int>() >= static_cast<int>(table.size()))
            return fail("key 'defaultLevel'", "must be an index into 'levels'");
        def = d->get<int>();
    }
    table_ = std::move(table);
    defaultLevel_ = def;
    // The old index belongs to the replaced table; -1 means no row is in force until the next call
    // picks one.
    level_ = -1;
    SetQualityLevel(def, true);
    return true;
}

void QualitySettings::UseBuiltInTable() {
    table_ = builtInTable();
    defaultLevel_ = 1;
    level_ = -1;
    SetQualityLevel(defaultLevel_, true);
}

// The reference points into table_, so it holds only until the table is next replaced. A bad index
// gives the row in use, or row 0 when there is none.
const QualityLevel& QualitySettings::level(int index) {
    if (table_.empty()) UseBuiltInTable();
    if (index < 0 || index >= static_cast<int>(table_.size())) {
        Diag::Error("QualitySettings.level: index " + std::to_string(index) + " out of range 0.." +
                    std::to_string(table_.size() - 1));
        return table_[static_cast<size_t>(level_ < 0 ? 0 : level_)];
    }
    return table_[static_cast<size_t>(index)];
}

std::vector<std::string> QualitySettings::names() {
    if (table_.empty()) UseBuiltInTable();
    std::vector<std::string> out;
    for (const auto& q : table_) out.push_back(q.name);
    return out;
}

void QualitySettings::SetQualityLevel(int index, bool applyExpensiveChanges) {
    // UseBuiltInTable calls back into this method, but with a filled table, so the nesting ends
    // there.
    if (table_.empty()) UseBuiltInTable();
    if (index < 0 || index >= static_cast<int>(table_.size())) {
        Diag::Error("QualitySettings.SetQualityLevel: level " + std::to_string(index) + " out of range 0.." +
                    std::to_string(table_.size() - 1) + "; level stays " + std::to_string(level_));
        return;
    }
    const QualityLevel& want = table_[static_cast<size_t>(index)];
    QualityLevel next = want;
    // The comparison is with applied_, not with the old row, because applied_ may already lag
    // behind it. Going from Low to High without expensive changes keeps 512 px and 0.6 and sets
    // pending_; going back to Low then finds no difference and clears it.
    bool expensiveDiffers = level_ >= 0 && (applied_.shadowResolution != want.shadowResolution ||
                                            applied_.renderScale != want.renderScale);
    if (!applyExpensiveChanges && expensiveDiffers) {
        next.shadowResolution = applied_.shadowResolution;
        next.renderScale = applied_.renderScale;
        pending_ = true;
    } else {
        pending_ = false;
    }
    level_ = index;
    applied_ = next;
    // Choosing the same level again also raises the revision.
    ++revision_;
}

void QualitySettings::ApplyPendingExpensiveChanges() {
    if (!pending_ || level_ < 0) return;
    // The cheap fields already match this row, so copying all of it changes only the two that were
    // held back.
    applied_ = table_[static_cast<size_t>(level_)];
    pending_ = false;
    ++revision_;
}

// The revision keeps counting up instead of restarting, so anyone holding an older number still
// sees a change.
void QualitySettings::ResetForTests() {
    table_.clear();
    UseBuiltInTable();
}

}  // namespace engine

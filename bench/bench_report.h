// The machine-readable lines of the benchmarks, which bench/report.sh collects into
// bench/README.md. A benchmark prints them, besides its own output, when run with
// --report; fields are separated by tabs:
//
//   RESULT  section  what  value  unit  goal  verdict    one figure; goal and verdict "-"
//                                                        when it has none
//   ROW     section  cell  cell ...                      a row of the section's table
//   NOTE    section  text                                a paragraph for the section
#pragma once

#include <cstdio>
#include <initializer_list>
#include <string>

namespace bench {

inline bool reportLines = false;

inline std::string Fixed(double value, int decimals) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

inline const char* Verdict(bool ok) { return ok ? "ok" : "MISSED"; }

inline void Result(const char* section, const std::string& what, const std::string& value, const char* unit,
                   const char* goal = "-", const char* verdict = "-") {
    if (reportLines)
        std::printf("RESULT\t%s\t%s\t%s\t%s\t%s\t%s\n", section, what.c_str(), value.c_str(), unit, goal, verdict);
}

inline void Row(const char* section, std::initializer_list<std::string> cells) {
    if (!reportLines) return;
    std::printf("ROW\t%s", section);
    for (const std::string& c : cells) std::printf("\t%s", c.c_str());
    std::printf("\n");
}

inline void Note(const char* section, const std::string& text) {
    if (reportLines) std::printf("NOTE\t%s\t%s\n", section, text.c_str());
}

// True, with the lines switched on, when a command-line argument is --report.
inline bool TakeReportFlag(const std::string& arg) {
    if (arg != "--report") return false;
    reportLines = true;
    return true;
}

}  // namespace bench

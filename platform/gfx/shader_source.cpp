/*
 * Turns shader text into common, vertex and fragment code plus lists of passes and keywords. One
 * Parser walks the lines: those whose first visible character is '@' go to Directive, the rest are
 * appended to the current section. An include runs the same walk on the other text, sharing
 * output, current section and include count with the text that asked for it. The first fault
 * unwinds every level, and its message goes to the caller if it gave a place for it.
 */
#include "platform/gfx/shader_source.h"

#include <algorithm>
#include <cctype>
#include <sstream>

namespace pf {

namespace {

constexpr int kMaxKeywords = 64;
constexpr int kMaxIncludeDepth = 8;
// Depth alone does not bound the work: a file that includes another twice at every level pastes
// 2^depth copies. The whole shader is held to a number of pastes and a size no real one reaches.
constexpr int kMaxIncludes = 256;
constexpr size_t kMaxSourceBytes = size_t(4) << 20;

std::vector<std::string> SplitWords(std::string_view s) {
    std::vector<std::string> out;
    std::istringstream in{std::string(s)};
    for (std::string w; in >> w;) out.push_back(w);
    return out;
}

// The casts matter: the cctype functions are undefined for negative values, which a plain char can
// hold for non-ASCII bytes.
bool IsIdentifier(std::string_view s) {
    if (s.empty() || std::isdigit(static_cast<unsigned char>(s[0]))) return false;
    return std::all_of(s.begin(), s.end(),
                       [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; });
}

// Returns the error message, so nullopt means success. Options apply from left to right and a
// repeated one overrides: "blend=alpha blend=off" ends as Off.
std::optional<std::string> ParseOption(ShaderPassState& pass, const std::string& opt) {
    auto eq = opt.find('=');
    if (eq == std::string::npos) return "pass option without '=': " + opt;
    std::string key = opt.substr(0, eq), val = opt.substr(eq + 1);
    auto onOff = [&](bool& out) -> std::optional<std::string> {
        if (val == "on")
            out = true;
        else if (val == "off")
            out = false;
        else
            return "expected on/off for " + key;
        return std::nullopt;
    };
    if (key == "blend") {
        if (val == "off")
            pass.blend = BlendMode::Off;
        else if (val == "alpha")
            pass.blend = BlendMode::Alpha;
        else if (val == "add")
            pass.blend = BlendMode::Additive;
        else if (val == "premul")
            pass.blend = BlendMode::Premultiplied;
        else if (val == "sum")
            pass.blend = BlendMode::Sum;
        else
            return "unknown blend mode: " + val;
        return std::nullopt;
    }
    if (key == "cull") {
        if (val == "off")
            pass.cull = CullMode::Off;
        else if (val == "back")
            pass.cull = CullMode::Back;
        else if (val == "front")
            pass.cull = CullMode::Front;
        else
            return "unknown cull mode: " + val;
        return std::nullopt;
    }
    if (key == "ztest") return onOff(pass.zTest);
    if (key == "zwrite") return onOff(pass.zWrite);
    return "unknown pass option: " + key;
}

struct Parser {
    const IncludeResolver& include;
    ShaderSource out;
    // Points into this same object, so a Parser must not be copied or moved: the copy would go on
    // writing to the old one's text.
    std::string* section = &out.common;
    std::string error;
    int includes = 0;

    bool Run(std::string_view text, const std::string& file, int depth) {
        int lineNo = 0;
        bool needLine = true;
        size_t pos = 0;
        // The test is <= so that empty text, or text ending in a newline, still gives a last empty
        // line. After a directive on the last line, pos is size + 1 and the loop ends here.
        while (pos <= text.size()) {
            size_t end = text.find('\n', pos);
            if (end == std::string_view::npos) end = text.size();
            std::string_view line = text.substr(pos, end - pos);
            // In a file with CRLF line ends, a '\r' left on a blank line would make HasCode take
            // that line for code.
            if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
            ++lineNo;
            pos = end + 1;
            size_t first = line.find_first_not_of(" \t");
            if (first != std::string_view::npos && line[first] == '@') {
                if (!Directive(line.substr(first + 1), file, lineNo, depth)) return false;
                needLine = true;
                continue;
            }
            if (needLine) {
                *section += "#line " + std::to_string(lineNo) + "\n";
                needLine = false;
            }
            *section += line;
            *section += '\n';
            if (out.common.size() + out.vertex.size() + out.fragment.size() > kMaxSourceBytes)
                return Fail(file, lineNo, "shader larger than 4 MiB");
            if (end == text.size()) break;
        }
        return true;
    }

    bool Fail(const std::string& file, int line, const std::string& msg) {
        error = file + ":" + std::to_string(line) + ": " + msg;
        return false;
    }

    bool Directive(std::string_view body, const std::string& file, int line, int depth) {
        std::vector<std::string> words = SplitWords(body);
        if (words.empty()) return Fail(file, line, "empty directive");
        const std::string& d = words[0];
        if (d == "common")
            section = &out.common;
        else if (d == "vertex")
            section = &out.vertex;
        else if (d == "fragment")
            section = &out.fragment;
        else if (d == "keywords") {
            // Repeats are skipped, so several included files may name the same keyword and it
            // counts once towards the limit.
            for (size_t i = 1; i < words.size(); ++i) {
                if (!IsIdentifier(words[i])) return Fail(file, line, "bad keyword: " + words[i]);
                if (std::find(out.keywords.begin(), out.keywords.end(), words[i]) == out.keywords.end())
                    out.keywords.push_back(words[i]);
            }
            if (int(out.keywords.size()) > kMaxKeywords) return Fail(file, line, "more than 64 keywords");
        } else if (d == "pass") {
            if (words.size() < 2 || !IsIdentifier(words[1])) return Fail(file, line, "pass needs a name");
            for (const auto& p : out.passes)
                if (p.name == words[1]) return Fail(file, line, "duplicate pass: " + words[1]);
            ShaderPassState pass;
            pass.name = words[1];
            for (size_t i = 2; i < words.size(); ++i)
                if (auto err = ParseOption(pass, words[i])) return Fail(file, line, *err);
            out.passes.push_back(std::move(pass));
        } else if (d == "include") {
            if (words.size() != 2) return Fail(file, line, "include needs one file name");
            // The top file has depth 0, so a chain of 8 includes passes and a ninth fails. This
            // also stops a file that includes itself.
            if (depth >= kMaxIncludeDepth) return Fail(file, line, "includes nested too deep");
            // Never counted down on return, so it limits the whole shader and not one branch.
            if (++includes > kMaxIncludes) return Fail(file, line, "more than 256 includes");
            // Calling an empty std::function would throw, so having no resolver is treated as a
            // file that was not found.
            std::optional<std::string> text = include ? include(words[1]) : std::nullopt;
            if (!text) return Fail(file, line, "include not found: " + words[1]);
            // The nested run has already set the error with its own file and line; calling Fail
            // here would overwrite it. A section switch made in the included text stays in force
            // afterwards.
            if (!Run(*text, words[1], depth + 1)) return false;
        } else {
            return Fail(file, line, "unknown directive @" + d);
        }
        return true;
    }
};

// Skips the "#line" entries that Run writes itself, since even a section of blank lines has one. A
// GLSL comment does count as code.
bool HasCode(const std::string& section) {
    std::istringstream in(section);
    for (std::string l; std::getline(in, l);) {
        if (l.rfind("#line", 0) == 0) continue;
        if (l.find_first_not_of(" \t") != std::string::npos) return true;
    }
    return false;
}

}  // namespace

std::optional<ShaderSource> ParseShaderSource(std::string_view text, const IncludeResolver& include,
                                              std::string* error, std::string_view fileName) {
    Parser p{include, {}};
    if (!p.Run(text, std::string(fileName), 0)) {
        if (error) *error = p.error;
        return std::nullopt;
    }
    if (!HasCode(p.out.vertex) || !HasCode(p.out.fragment)) {
        if (error) *error = "a shader needs both @vertex and @fragment code";
        return std::nullopt;
    }
    if (p.out.passes.empty()) p.out.passes.push_back(ShaderPassState{"default"});
    // A member of a local is not moved implicitly, so without std::move all the strings would be
    // copied.
    return std::move(p.out);
}

}  // namespace pf

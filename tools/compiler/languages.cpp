/*
 * Turns a YAML file into a checked LanguageTable, and a table entry into the command that builds a
 * source. ReadLanguageTable loads the text as a YAML tree and hands each list item to ReadEntry,
 * with one set of extensions shared by the entries so that a repeat across languages shows. The
 * first problem ends the reading and comes back as a LanguageError, so a caller gets either a
 * whole table or one error, never a partial table. CommandLine and CommandText rely on those
 * checks and make none of their own.
 */
#include "compiler/languages.h"

#include <yaml-cpp/yaml.h>

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>

namespace tools {

namespace {

// A fault, thrown from deep in the reading and caught once.
struct Fault {
  int line;
  std::string what;
};

int LineOf(const YAML::Node& node) {
  const YAML::Mark mark = node.Mark();
  return mark.line >= 0 ? mark.line + 1 : 0;
}

std::string Scalar(const YAML::Node& node, const std::string& key) {
  if (!node.IsScalar()) throw Fault{LineOf(node), key + " is not a single value"};
  return node.Scalar();
}

// A single value counts as a list of one, so "extensions: c" means the same as "extensions: [c]";
// it is not split at blanks. An empty list passes here and is refused by the checks in ReadEntry.
std::vector<std::string> Words(const YAML::Node& node, const std::string& key) {
  if (node.IsScalar()) return {node.Scalar()};
  if (!node.IsSequence()) throw Fault{LineOf(node), key + " is not a list"};
  std::vector<std::string> words;
  for (const YAML::Node& word : node) words.push_back(Scalar(word, key));
  return words;
}

// Looks inside each word, so "-o{program}" also counts as naming the program.
bool Names(const std::vector<std::string>& words, std::string_view placeholder) {
  return std::any_of(words.begin(), words.end(), [&](const std::string& w) {
    return w.find(placeholder) != std::string::npos;
  });
}

Language ReadEntry(const YAML::Node& entry, std::set<std::string>& extensions) {
  if (!entry.IsMap()) throw Fault{LineOf(entry), "a language is not a map of keys"};
  Language l;
  l.line = LineOf(entry);
  bool hasCompile = false;
  for (const auto& kv : entry) {
    const std::string key = Scalar(kv.first, "a key");
    const YAML::Node& value = kv.second;
    if (key == "name") {
      l.name = Scalar(value, key);
    } else if (key == "extensions") {
      l.extensions = Words(value, key);
    } else if (key == "compile") {
      l.compile = Words(value, key);
      hasCompile = true;
    } else if (key == "run") {
      // "script " is seven characters long, so the interpreter starts at index 7, and the size
      // must be tested before that index is read. "script /usr/bin/python3" leaves
      // "/usr/bin/python3".
      const std::string run = Scalar(value, key);
      if (run == "program") {
        l.run = RunKind::kProgram;
      } else if (run.starts_with("script ") && run.size() > 7 && run[7] == '/') {
        l.run = RunKind::kScript;
        l.interpreter = run.substr(7);
      } else {
        throw Fault{LineOf(value),
                    "run: \"" + run + "\" is neither program nor script /ABSOLUTE/INTERPRETER"};
      }
    } else {
      throw Fault{LineOf(kv.first),
                  "no such key " + key + " (name, extensions, compile and run are)"};
    }
  }
  // These checks wait until the whole map is read because its keys may come in any order.
  const std::string what = l.name.empty() ? "a language" : "language " + l.name;
  if (l.name.empty()) throw Fault{l.line, "a language without a name"};
  if (l.extensions.empty()) throw Fault{l.line, what + " has no extensions"};
  for (const std::string& e : l.extensions) {
    if (e.empty() || e.find_first_of("./") != std::string::npos || e.find('\0') != e.npos)
      throw Fault{l.line, what + ": extension \"" + e + "\" is empty or holds \".\" or \"/\""};
    if (e == "exe") throw Fault{l.line, what + ": exe is the program's own extension"};
    // A repeat within one entry is refused as well as one across entries, so ForExtension has at
    // most one match in a table read here.
    if (!extensions.insert(e).second)
      throw Fault{l.line, what + ": extension " + e + " is listed twice"};
  }
  if (!hasCompile || l.compile.empty() || l.compile[0].empty() || l.compile[0][0] != '/')
    throw Fault{l.line, what + ": compile must begin with the compiler's absolute path"};
  if (!Names(l.compile, kSourcePlaceholder))
    throw Fault{l.line, what + ": compile never names " + std::string(kSourcePlaceholder)};
  // A script is run from its source, so its command may leave the program out.
  if (l.run == RunKind::kProgram && !Names(l.compile, kProgramPlaceholder))
    throw Fault{l.line, what + ": compile never names " + std::string(kProgramPlaceholder) +
                            ", where its program is written"};
  return l;
}

std::string Replaced(std::string word, std::string_view placeholder, std::string_view value) {
  // The search resumes behind the inserted value. Were it to resume at the same place, a value
  // that itself holds the placeholder would be replaced without end.
  for (std::size_t at = 0; (at = word.find(placeholder, at)) != std::string::npos;) {
    word.replace(at, placeholder.size(), value);
    at += value.size();
  }
  return word;
}

}  // namespace

// Compares bytes exactly, so "C" does not find "c". The pointer points into the table's own vector
// and is good only while the table lives and its languages are not changed.
const Language* LanguageTable::ForExtension(std::string_view extension) const {
  for (const Language& l : languages)
    if (std::find(l.extensions.begin(), l.extensions.end(), extension) != l.extensions.end())
      return &l;
  return nullptr;
}

std::string LanguageError::Text() const {
  return file.string() + (line > 0 ? ":" + std::to_string(line) : "") + ": " + what;
}

std::variant<LanguageTable, LanguageError> ReadLanguageTable(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return LanguageError{file, 0, "cannot be read"};
  std::stringstream text;
  text << in.rdbuf();
  LanguageTable table;
  table.file = file;
  try {
    const YAML::Node root = YAML::Load(text.str());
    // An empty file loads as a null node, which is no map, and so fails here.
    if (!root.IsMap()) throw Fault{LineOf(root), "is not a map with the key languages"};
    std::set<std::string> extensions;
    for (const auto& kv : root) {
      const std::string key = Scalar(kv.first, "a key");
      if (key != "languages") throw Fault{LineOf(kv.first), "no such key " + key};
      if (!kv.second.IsSequence())
        throw Fault{LineOf(kv.second), "languages is not a list of languages"};
      for (const YAML::Node& entry : kv.second)
        table.languages.push_back(ReadEntry(entry, extensions));
    }
    // Reached by an empty map as well as by an empty list, hence no line to name.
    if (table.languages.empty()) throw Fault{0, "lists no language"};
  } catch (const Fault& f) {
    return LanguageError{file, f.line, f.what};
  } catch (const YAML::Exception& e) {
    // Syntax errors come from the library with a zero-based mark, brought here to the same
    // numbering as LineOf.
    return LanguageError{file, e.mark.line >= 0 ? e.mark.line + 1 : 0, e.msg};
  }
  return table;
}

// Each word of the command gives exactly one word of the result, so a path with blanks in it stays
// a single argument.
std::vector<std::string> CommandLine(const Language& language, std::string_view source,
                                     std::string_view program) {
  std::vector<std::string> words;
  for (const std::string& w : language.compile)
    words.push_back(
        Replaced(Replaced(w, kSourcePlaceholder, source), kProgramPlaceholder, program));
  return words;
}

std::string CommandText(const std::vector<std::string>& words) {
  std::string text;
  for (const std::string& w : words) {
    // Even an empty word adds two quotes, so the text is empty only before the first word.
    if (!text.empty()) text += ' ';
    // all_of holds for an empty word, so emptiness needs its own test; unquoted, the word would
    // vanish from the line.
    const bool plain = !w.empty() && std::all_of(w.begin(), w.end(), [](char c) {
      return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
             std::string_view("_+=:,./-").find(c) != std::string_view::npos;
    });
    if (plain) {
      text += w;
      continue;
    }
    text += '\'';
    // Nothing can be escaped inside single quotes, so a quote closes them, adds an escaped quote
    // and opens them again: it's becomes 'it'\''s'.
    for (char c : w) text += c == '\'' ? std::string("'\\''") : std::string(1, c);
    text += '\'';
  }
  return text;
}

std::filesystem::path InstalledLanguageTable(const std::filesystem::path& self) {
  const std::filesystem::path dir = self.parent_path();
  std::error_code ec;
  // With the error code given, a failed lookup does not throw but counts as absent and leads to
  // the installed path.
  if (std::filesystem::exists(dir / kLanguageTableName, ec)) return dir / kLanguageTableName;
  // Three steps up from PREFIX/lib/grading/tools is PREFIX. The path is returned without a look at
  // whether the file exists.
  return dir.parent_path().parent_path().parent_path() / "share" / "grading" / kLanguageTableName;
}

}  // namespace tools

/*
 * Checks how a command line and the default scale from the environment become a CommandLine, and
 * that the help, man page and README agree with the back-end list. The parsing tests go through
 * one helper and compare fields: accepted forms expect Action::run and exact values, refused ones
 * a usage error whose text holds a given part. One test builds a real argv and follows the
 * recorded word positions back to the same text. The last tests read help_text(), docs/fontpick.1
 * and README.md and look the names of backend_list() up in them. No test changes state that
 * another reads.
 */
#include "app/command_line.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/os/host.h"

namespace fp {
namespace {

using Action = CommandLine::Action;

// The words come without the program's name, and a null scale_env stands for an unset variable. By
// the time a test reads a stored result the vector is gone, so a CommandLine must not refer to the
// vector itself.
CommandLine parse(std::vector<std::string_view> args, const char* scale_env = nullptr) {
  return parse_command_line(args, scale_env);
}

TEST(CommandLine, NoArgumentsRunsAsAlways) {
  const CommandLine line = parse({});
  EXPECT_EQ(line.action, Action::run);
  EXPECT_EQ(line.scale, 1);
  EXPECT_FALSE(line.scale_auto);
  EXPECT_FALSE(line.fullscreen);
  EXPECT_TRUE(line.directory.empty());
  EXPECT_TRUE(line.record_file.empty());
  EXPECT_FALSE(line.pick);
  EXPECT_FALSE(line.cp1251_letters);
}

TEST(CommandLine, KeysNamesTheCodePageOfTypedLetters) {
  EXPECT_TRUE(parse({"--keys", "cp1251"}).cp1251_letters);
  EXPECT_TRUE(parse({"--keys=cp1251", "dir"}).cp1251_letters);
  EXPECT_FALSE(parse({"--keys", "cp437"}).cp1251_letters);
  EXPECT_FALSE(parse({"--keys", "cp1251", "--keys", "cp437"}).cp1251_letters);  // the last wins
  // Were "cp1251" not taken as the option's value, it would count as a directory beside "d" and
  // the line would be refused.
  EXPECT_EQ(parse({"--keys", "cp1251", "d"}).directory, "d");
}

TEST(CommandLine, PickIsAFlagBesideTheOthers) {
  EXPECT_TRUE(parse({"--pick"}).pick);
  const CommandLine line = parse({"--scale", "2", "--pick", "dir"});
  EXPECT_EQ(line.action, Action::run);
  EXPECT_TRUE(line.pick);
  EXPECT_EQ(line.directory, "dir");
  // A flag takes no value, so giving it one after '=' is an error and is not ignored.
  EXPECT_EQ(parse({"--pick=1"}).action, Action::usage_error);
}

TEST(CommandLine, AcceptedForms) {
  // One line and what it must give. An env of nullptr and one of "" both leave the scale at 1;
  // scale is 0 exactly where scale_auto is true.
  struct Case {
    std::vector<std::string_view> args;
    const char* env;
    std::int32_t scale;
    bool scale_auto;
    bool fullscreen;
    std::string directory;
    std::string record;
  };
  const std::vector<Case> cases = {
      {{"--scale", "2"}, nullptr, 2, false, false, "", ""},
      {{"--scale=8"}, nullptr, 8, false, false, "", ""},
      {{"--scale", "auto"}, nullptr, 0, true, false, "", ""},
      {{}, "3", 3, false, false, "", ""},
      {{"--scale", "1"}, "auto", 1, false, false, "", ""},  // the option wins
      {{"--scale", "2"}, "x", 2, false, false, "", ""},     // a bad default is never read
      {{"d", "--scale=auto"}, "0", 0, true, false, "d", ""},
      {{"--fullscreen", "dir"}, nullptr, 1, false, true, "dir", ""},
      {{"--record", "a.txt", "d"}, nullptr, 1, false, false, "d", "a.txt"},
      {{"--record=b.txt"}, nullptr, 1, false, false, "", "b.txt"},
      {{"--", "--scale"}, nullptr, 1, false, false, "--scale", ""},  // a directory named so
      {{"-"}, nullptr, 1, false, false, "-", ""},
      {{}, "", 1, false, false, "", ""},  // an empty variable counts as unset
  };
  for (const Case& c : cases) {
    // The environment counts only without a --scale: an env of "3" alone gives 3, while
    // "--scale=auto" beside "0" still runs, though 0 would be refused as a scale.
    const CommandLine line = parse(c.args, c.env);
    SCOPED_TRACE(c.args.empty() ? std::string("(none)") : std::string(c.args[0]));
    EXPECT_EQ(line.action, Action::run) << line.error;
    EXPECT_EQ(line.scale, c.scale);
    EXPECT_EQ(line.scale_auto, c.scale_auto);
    EXPECT_EQ(line.fullscreen, c.fullscreen);
    EXPECT_EQ(line.directory, c.directory);
    EXPECT_EQ(line.record_file, c.record);
  }
}

// The directory and the recording are taken from the host's own form of their words (on
// Windows the UTF-16 one): each value's place leads back to exactly its text, in either form
// of an option's value and after "--".
TEST(CommandLine, ValuesLeadBackToTheirWords) {
  // Awkward values on purpose: "--record=c" after "--" is the directory, the "--" after '=' is a
  // file name and ends no options, and "x=y" is a plain word that is not split.
  const std::vector<std::vector<std::string>> lines = {
      {"--record", "a.txt", "d"},         {"--record=b.txt", "--scale", "2", "dir"},
      {"--scale=2", "--", "--record=c"},  {"-", "--record=--"},
      {"--pick", "--record", "-", "x=y"},
  };
  for (const auto& words : lines) {
    std::vector<char*> argv;
    std::string name = "fontpick";
    argv.push_back(name.data());
    // argv points into these strings, so they must stay in place, neither resized nor moved, until
    // the last path() call.
    std::vector<std::string> copies = words;
    for (std::string& w : copies) argv.push_back(w.data());
    const ProgramArguments arguments =
        program_arguments(static_cast<int>(argv.size()), argv.data());
    // The parser's words start after the program's name, so a place it reports is one less than
    // the same word's place in argv; hence the + 1 below.
    const std::vector<std::string_view> args(arguments.words.begin() + 1, arguments.words.end());
    const CommandLine line = parse(args);
    SCOPED_TRACE(words[0]);
    // Stops the test here, since a refused line has no places worth following.
    ASSERT_EQ(line.action, Action::run) << line.error;
    EXPECT_EQ(arguments.path(line.directory_at.word + 1).native(), line.directory);
    // With "--record=b.txt" first, the word is 0 in args and 1 in argv, and skipping the 9
    // characters of "--record=" leaves "b.txt". A line without a recording has no place to check.
    if (!line.record_file.empty()) {
      EXPECT_EQ(arguments.path(line.record_file_at.word + 1, line.record_file_at.from).native(),
                line.record_file);
    }
  }
  // With a count of 0 the null argv must not be read, and a place past the end gives an empty
  // path.
  const ProgramArguments none = program_arguments(0, nullptr);
  EXPECT_TRUE(none.path(1).empty());
}

TEST(CommandLine, RefusedForms) {
  struct Case {
    std::vector<std::string_view> args;
    const char* env;
    std::string_view error_part;
  };
  // 0 and 9 lie just outside the range 1 to 8. "-1" must be reported as a bad scale, not an
  // unknown option: the word after --scale is its value even when it starts with '-'. A bad
  // default is blamed on FONTPICK_SCALE, not on --scale.
  const std::vector<Case> cases = {
      {{"--scale", "0"}, nullptr, "from 1 to 8, not '0'"},
      {{"--scale", "9"}, nullptr, "not '9'"},
      {{"--scale", "x"}, nullptr, "not 'x'"},
      {{"--scale", "2x"}, nullptr, "not '2x'"},
      {{"--scale", "-1"}, nullptr, "not '-1'"},
      {{"--scale"}, nullptr, "--scale needs a value"},
      {{"--scale="}, nullptr, "not ''"},
      {{}, "10", "FONTPICK_SCALE takes"},
      {{"--record"}, nullptr, "--record needs a file name"},
      {{"--keys"}, nullptr, "--keys needs a value"},
      {{"--keys", "koi8-r"}, nullptr, "--keys takes cp437 or cp1251, not 'koi8-r'"},
      {{"--keys", "CP1251"}, nullptr, "not 'CP1251'"},
      {{"--bogus"}, nullptr, "unknown option '--bogus'"},
      {{"--help=1"}, nullptr, "unknown option"},
      {{"-x"}, nullptr, "unknown option '-x'"},
      {{"a", "b"}, nullptr, "more than one directory"},
      {{""}, nullptr, "empty"},
      // The word as given: the console line escapes it (entry_test holds the printed line).
      {{"--\x1b[2J"}, nullptr, "'--\x1b[2J'"},
      {{"--\xf8\xea\xe0\xeb\xe0"}, nullptr, "'--\xf8\xea\xe0\xeb\xe0'"},
  };
  for (const Case& c : cases) {
    const CommandLine line = parse(c.args, c.env);
    EXPECT_EQ(line.action, Action::usage_error);
    EXPECT_NE(line.error.find(c.error_part), std::string::npos) << line.error;
  }
}

// Words are judged from left to right and the first decisive one settles the result: "--help
// --bogus" is help, "--bogus --help" an error. After --version even two directories do no harm.
TEST(CommandLine, HelpAndVersionWinOverWhatFollows) {
  EXPECT_EQ(parse({"--help", "--bogus"}).action, Action::help);
  EXPECT_EQ(parse({"-h"}).action, Action::help);
  EXPECT_EQ(parse({"--version", "x", "y"}).action, Action::version);
  EXPECT_EQ(parse({"--bogus", "--help"}).action, Action::usage_error);
  // FONTPICK_SCALE is no concern of theirs.
  EXPECT_EQ(parse({"--help"}, "x").action, Action::help);
  EXPECT_EQ(parse({"--version"}, "9").action, Action::version);
}

TEST(CommandLine, HelpNamesEveryOptionAndVariable) {
  const std::string help = help_text();
  for (const char* word :
       {"--scale", "--fullscreen", "--keys", "--record", "--pick", "--help", "--version",
        "FONTPICK_SCALE", "FONTPICK_VIDEO", "FONTPICK_SCRIPT", "Esc"})
    EXPECT_NE(help.find(word), std::string::npos) << word;
}

// --help names the back-ends of this build, from the list, in its order, each with its words.
TEST(CommandLine, HelpNamesTheBackEndsOfTheList) {
  std::string help = help_text();
  // The three spaces match the entry's own column, not a mention of the variable in running text;
  // changing the help's padding means changing this too.
  const std::size_t from = help.find("FONTPICK_VIDEO   ");
  ASSERT_NE(from, std::string::npos);
  std::string entry = help.substr(from, help.find("FONTPICK_SCRIPT", from) - from);
  // An entry may wrap over several indented lines; folding each run of white space into one space
  // lets a name and its words match across a break.
  entry = std::regex_replace(entry, std::regex("\\s+"), " ");
  std::size_t at = 0;
  for (const BackendEntry& backend : backend_list()) {
    const std::string named = std::string(backend.name) + " (" + std::string(backend.about) + ")";
    const std::size_t found = entry.find(named, at);
    EXPECT_NE(found, std::string::npos) << named << " in " << entry;
    // Searching on from the end of the last match enforces the list's order. After a miss the
    // place stays, so the remaining back-ends are still looked for.
    if (found != std::string::npos) at = found + named.size();
  }
  std::istringstream lines(help);
  for (std::string line; std::getline(lines, line);) EXPECT_LE(line.size(), 92u) << line;
}

// The names the man page and the README give FONTPICK_VIDEO: this build's back-ends are among
// them, and each is a back-end of ours (a folder under platform/backends/).
TEST(CommandLine, TheManPageAndTheReadmeNameTheBackEndsOfTheList) {
  namespace fs = std::filesystem;
  const fs::path root = FONTPICK_SOURCE_DIR;
  // A file that cannot be opened reads as empty, and the ASSERT on its marker then ends the test.
  const auto read = [](const fs::path& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  const std::string man = read(root / "docs/fontpick.1");
  const std::size_t entry = man.find(".B FONTPICK_VIDEO\n");
  ASSERT_NE(entry, std::string::npos);
  const std::string man_entry = man.substr(entry, man.find(".TP", entry) - entry);
  const std::string readme = read(root / "README.md");
  const std::size_t refused = readme.find("(any other value");
  ASSERT_NE(refused, std::string::npos);
  // The names stand between "(any other value" and the first ')', so a bracket nested in that
  // remark would cut the text short.
  const std::string readme_entry = readme.substr(refused, readme.find(')', refused) - refused);

  const auto names_in = [](const std::string& text, const std::regex& pattern) {
    std::set<std::string> names;
    for (std::sregex_iterator i(text.begin(), text.end(), pattern), end; i != end; ++i)
      names.insert((*i)[1].str());
    return names;
  };
  // Both patterns take lower-case letters only: a name such as "ab1" would come out as "ab" here
  // and not at all from the README's backquotes.
  const std::set<std::string> man_names = names_in(man_entry, std::regex("\\n\\.BR? ([a-z]+)"));
  const std::set<std::string> readme_names = names_in(readme_entry, std::regex("`([a-z]+)`"));
  for (const BackendEntry& backend : backend_list()) {
    if (backend.name == "web") continue;  // the browser build's, which has no environment
    EXPECT_TRUE(man_names.contains(std::string(backend.name))) << backend.name << ": " << man_entry;
    EXPECT_TRUE(readme_names.contains(std::string(backend.name)))
        << backend.name << ": " << readme_entry;
  }
  // The other direction is held against the source folders, not backend_list(), because the
  // documents may name back-ends that this build leaves out.
  for (const auto* names : {&man_names, &readme_names})
    for (const std::string& name : *names)
      EXPECT_TRUE(fs::is_directory(root / "platform/backends" / name)) << name;
}

}  // namespace
}  // namespace fp

#pragma once
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace CLI {
class App;
}

namespace app {

// What reading a command line decided: go on, print a text and stop (help, version), or refuse.
struct CliResult {
  enum class Kind { Run, Text, UsageError };
  Kind kind = Kind::Run;
  // Text: what goes to standard output; UsageError: the one-line reason.
  std::string text;
  // UsageError: the command whose --help explains it ("trapfall prefs").
  std::string command;
};

// Every executable reads its command line through this one parser, so they all behave alike: GNU long
// options (`--opt value`, `--opt=value`, `--` ending the options), `--help` for each command and
// subcommand, `--version`, and a refusal as one line naming what the option needs.
class CommandLine {
 public:
  // The program or one of its subcommands, to add options to.
  using Command = CLI::App*;

  // `footer` closes the help text (exit statuses, examples).
  CommandLine(const std::string& program, const std::string& description, const std::string& footer = "");
  ~CommandLine();
  CommandLine(const CommandLine&) = delete;
  CommandLine& operator=(const CommandLine&) = delete;

  Command Main();
  Command Subcommand(const std::string& name, const std::string& description, const std::string& footer = "");
  // A subcommand that takes every argument after it unread, for a parser of its own (Passed gives them).
  Command PassThrough(const std::string& name, const std::string& description);

  void Flag(Command on, const std::string& name, const std::string& description, bool& target);
  // An option with one value. `accept` reads the text into its target and returns false to refuse it;
  // `refusal` is then the message, and also when the value is missing. Given twice, the last counts.
  void Value(Command on, const std::string& name, const std::string& valueName, const std::string& description,
             const std::string& refusal, std::function<bool(const std::string&)> accept);
  // An option followed by exactly `count` values (`--compare OLD NEW`).
  void Values(Command on, const std::string& name, int count, const std::string& valueNames,
              const std::string& description, const std::string& refusal,
              std::function<bool(const std::vector<std::string>&)> accept);
  // The arguments that are not options, in their order (every argument after `--` is one).
  void Operands(Command on, const std::string& name, const std::string& description, std::vector<std::string>& target);

  CliResult Parse(const std::vector<std::string>& args);

  // After Parse: whether the line named this subcommand, and what a pass-through one was given.
  bool Chosen(Command command) const;
  std::vector<std::string> Passed(Command command) const;

 private:
  std::string PathOf(Command command) const;

  std::unique_ptr<CLI::App> app_;
  std::string program_;
  // option name -> its refusal, for a missing value
  std::map<std::string, std::string> refusals_;
  // The values given, in their order: checked once help and version had their chance.
  struct PendingValue {
    std::function<bool()> accept;
    std::string refusal;
  };
  std::vector<PendingValue> pending_;
  // Where each command's operands go, and what followed "--".
  std::map<Command, std::vector<std::string>*> operands_;
  std::optional<std::vector<std::string>> afterMark_;
};

// "trapfall 1.2.0": the program's name and the project's version.
std::string VersionLine(const std::string& program);

// Prints a usage error as the program prints every one: the reason on one line, then where help is.
// Returns the exit status for usage errors, 2.
int ReportUsageError(const std::string& command, const std::string& reason);

// Prints the help or version text, or reports the usage error, and gives the exit status; nothing when
// the program goes on to run.
std::optional<int> Finish(const CliResult& result);

}  // namespace app

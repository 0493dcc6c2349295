/*
 * Wraps CLI11 so that programs share one style of help, version and refusal. Options are
 * registered first; Parse then lets CLI11 read the line, while the callbacks of valued options
 * only queue their checks in pending_. Once CLI11 has finished without a help or version request,
 * Parse runs the queue, looks for leftover arguments and hands out what followed "--". Finish
 * turns the result into output and an exit status, or into nothing when the program should go on.
 * The queue and the "--" remainder belong to the latest Parse.
 */
#include "app/lib/command_line.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cstdio>

#ifndef TRAPFALL_VERSION
#error "TRAPFALL_VERSION comes from the project's version in CMakeLists.txt"
#endif

namespace app {
namespace {

// The width of the option column in help texts.
constexpr std::size_t kOptionColumn = 24;

// Has to run before options are added, since CLI11 copies the option defaults into each option as
// it is created.
void ShapeCommand(CLI::App& command, const std::string& program, const std::string& footer) {
  command.option_defaults()->group("options");
  command.set_help_flag("-h,--help", "this text");
  command.set_version_flag("--version", VersionLine(program), "the version, then quit");
  // Unknown arguments are reported by Parse, one line naming the first of them.
  command.allow_extras();
  command.option_defaults()->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
  command.get_formatter()->column_width(kOptionColumn);
  command.get_formatter()->label("Usage", "usage");
  command.get_formatter()->label("OPTIONS", "options");
  command.get_formatter()->label("SUBCOMMAND", "command");
  command.get_formatter()->label("SUBCOMMANDS", "command");
  command.get_formatter()->label("Positionals", "arguments");
  if (!footer.empty()) command.footer(footer);
}

// The first argument a command did not know, as the one-line reason.
std::string Unexpected(const std::vector<std::string>& extras) {
  const std::string& first = extras.front();
  // A lone "-" counts as an argument, not an option. The value is cut off, so "--foo=3" is
  // reported as "unknown option: --foo".
  if (first.size() > 1 && first[0] == '-') return "unknown option: " + first.substr(0, first.find('='));
  return "unexpected argument: " + first;
}

}  // namespace

CommandLine::CommandLine(const std::string& program, const std::string& description, const std::string& footer)
    : app_(std::make_unique<CLI::App>(description, program)), program_(program) {
  ShapeCommand(*app_, program, footer);
}

// Defined here because the header only forward-declares CLI::App, and unique_ptr needs the
// complete type to delete it.
CommandLine::~CommandLine() = default;

CommandLine::Command CommandLine::Main() { return app_.get(); }

// The returned pointer is owned by app_ and is good only as long as this CommandLine lives.
CommandLine::Command CommandLine::Subcommand(const std::string& name, const std::string& description,
                                             const std::string& footer) {
  CLI::App* sub = app_->add_subcommand(name, description);
  sub->group("commands");
  // The full path goes into the version line too: "trapfall prefs --version" starts with "trapfall
  // prefs".
  ShapeCommand(*sub, program_ + " " + name, footer);
  return sub;
}

CommandLine::Command CommandLine::PassThrough(const std::string& name, const std::string& description) {
  CLI::App* sub = app_->add_subcommand(name, description);
  sub->group("commands");
  sub->prefix_command();
  // A subcommand inherits the help flag of its parent. Removing it lets --help travel on to the
  // parser that gets the arguments.
  sub->set_help_flag();
  return sub;
}

// CLI11 writes the target itself while parsing, without the queue that values go through.
void CommandLine::Flag(Command on, const std::string& name, const std::string& description, bool& target) {
  on->add_flag(name, target, description);
}

void CommandLine::Value(Command on, const std::string& name, const std::string& valueName,
                        const std::string& description, const std::string& refusal,
                        std::function<bool(const std::string&)> accept) {
  // Parse finds the refusal by the name in CLI11's message, so register one plain spelling such as
  // "--frames". The map is shared by all commands: the same name on two of them keeps the later
  // text.
  refusals_[name] = refusal;
  on->add_option_function<std::string>(
        name,
        [this, accept = std::move(accept), refusal](const std::string& text) {
          // Only queued here, so that "--frames x --help" still shows the help. The callback fires
          // for each occurrence, so with "--frames 5 --frames 7" both are checked in turn and 7 is
          // what stays.
          pending_.push_back({[accept, text] { return accept(text); }, refusal});
        },
        description)
      ->type_name(valueName)
      ->trigger_on_parse();
}

void CommandLine::Values(Command on, const std::string& name, int count, const std::string& valueNames,
                         const std::string& description, const std::string& refusal,
                         std::function<bool(const std::vector<std::string>&)> accept) {
  refusals_[name] = refusal;
  on->add_option_function<std::vector<std::string>>(
        name,
        [this, accept = std::move(accept), refusal, count](const std::vector<std::string>& texts) {
          // "--compare OLD" with a count of 2 gets here with one text, and the size test refuses
          // it before accept runs.
          pending_.push_back(
              {[accept, texts, count] { return static_cast<int>(texts.size()) == count && accept(texts); }, refusal});
        },
        description)
      ->type_name(valueNames)
      // At least one, so the help line shows the value names alone; accept sees how many came.
      ->expected(1, count)
      ->trigger_on_parse();
}

// The target's address is kept for Parse, so the vector has to outlive it.
void CommandLine::Operands(Command on, const std::string& name, const std::string& description,
                           std::vector<std::string>& target) {
  on->add_option(name, target, description)->type_name("");
  operands_[on] = &target;
}

CliResult CommandLine::Parse(const std::vector<std::string>& args) {
  // Without this a second Parse would check the first line's values again.
  pending_.clear();
  // Everything after the first "--" is an operand of the command it follows, whatever it looks like.
  // Split here: CLI11 hands a "--" met in a subcommand back to the program's own command.
  const auto mark = std::find(args.begin(), args.end(), std::string("--"));
  // No "--" and a "--" with nothing after it stay distinct (no value against an empty list),
  // because Passed has to give the mark back.
  afterMark_ = mark == args.end() ? std::nullopt : std::optional<std::vector<std::string>>({mark + 1, args.end()});
  // CLI11 reads the arguments from the back.
  std::vector<std::string> reversed(std::make_reverse_iterator(mark), args.rend());
  // The last subcommand the line named, or the program itself. It means something only once CLI11
  // has read the line.
  auto innermost = [this] {
    CLI::App* command = app_.get();
    for (CLI::App* sub : app_->get_subcommands()) command = sub;
    return command;
  };
  // The special cases derive from ParseError, so the general handler has to stay last.
  try {
    app_->parse(reversed);
  } catch (const CLI::CallForHelp&) {
    // CLI11 passes this on to the chosen subcommand, so "trapfall prefs --help" shows the help of
    // prefs.
    return {CliResult::Kind::Text, app_->help(), ""};
  } catch (const CLI::CallForVersion& version) {
    // Finish prints with fputs, which adds no newline of its own.
    return {CliResult::Kind::Text, std::string(version.what()) + "\n", ""};
  } catch (const CLI::ArgumentMismatch& error) {
    // "--frames: 1 required N missing": the option's own refusal says what it needs.
    const std::string what = error.what();
    const auto refusal = refusals_.find(what.substr(0, what.find(':')));
    return {CliResult::Kind::UsageError, refusal != refusals_.end() ? refusal->second : what, PathOf(innermost())};
  } catch (const CLI::ParseError& error) {
    return {CliResult::Kind::UsageError, error.what(), PathOf(innermost())};
  }
  // Runs in the order typed and stops at the first refusal; targets of earlier values are already
  // written by then.
  for (const PendingValue& value : pending_) {
    if (!value.accept()) return {CliResult::Kind::UsageError, value.refusal, PathOf(innermost())};
  }
  // Without a subcommand both entries are the same command, and the second pass finds nothing new.
  // A pass-through command is skipped because its leftovers are what Passed returns.
  for (CLI::App* command : {app_.get(), innermost()}) {
    if (command->get_prefix_command()) continue;
    const std::vector<std::string> extras = command->remaining();
    if (!extras.empty()) return {CliResult::Kind::UsageError, Unexpected(extras), PathOf(command)};
  }
  if (afterMark_ && !afterMark_->empty() && !innermost()->get_prefix_command()) {
    const auto operands = operands_.find(innermost());
    if (operands == operands_.end())
      return {CliResult::Kind::UsageError, "unexpected argument: " + afterMark_->front(), PathOf(innermost())};
    // Appended, so operands typed before the "--" stay in front.
    operands->second->insert(operands->second->end(), afterMark_->begin(), afterMark_->end());
  }
  return {};
}

bool CommandLine::Chosen(Command command) const { return command->parsed(); }

// Puts back the "--" that Parse cut off: "simulate a -- b" gives a, --, b.
std::vector<std::string> CommandLine::Passed(Command command) const {
  std::vector<std::string> passed = command->remaining();
  if (afterMark_) {
    passed.push_back("--");
    passed.insert(passed.end(), afterMark_->begin(), afterMark_->end());
  }
  return passed;
}

std::string CommandLine::PathOf(Command command) const {
  return command == app_.get() ? program_ : program_ + " " + command->get_name();
}

std::string VersionLine(const std::string& program) { return program + " " + TRAPFALL_VERSION; }

// Goes to standard error, so a refusal does not mix with output that is piped on.
int ReportUsageError(const std::string& command, const std::string& reason) {
  std::fprintf(stderr, "%s: %s\ntry '%s --help'\n", command.c_str(), reason.c_str(), command.c_str());
  return 2;
}

std::optional<int> Finish(const CliResult& result) {
  switch (result.kind) {
    case CliResult::Kind::Run:
      return std::nullopt;
    case CliResult::Kind::Text:
      std::fputs(result.text.c_str(), stdout);
      return 0;
    case CliResult::Kind::UsageError:
      return ReportUsageError(result.command, result.text);
  }
  // Reached only if kind holds none of the listed values; it then counts as a usage error.
  return 2;
}

}  // namespace app

// SPDX-License-Identifier: MIT
#include "app/cli_description.h"

#include <nlohmann/json.hpp>
#include <set>
#include <string>

namespace {

using nlohmann::json;

// The names as help shows them: "-o", "--output".
json OptionNames(const CLI::Option& option) {
  // Starts as an array rather than a null value, so an option with no dashed name, such as a plain
  // positional, gives [] and not null. CLI11 keeps the names without their dashes.
  json names = json::array();
  for (const std::string& name : option.get_snames()) names.push_back("-" + name);
  for (const std::string& name : option.get_lnames()) names.push_back("--" + name);
  return names;
}

// One name stands for each option: get_name() gives the first long name with its dashes, else the
// short one, else the positional name.
json OtherOptions(const std::set<CLI::Option*>& options) {
  json names = json::array();
  for (const CLI::Option* option : options) names.push_back(option->get_name());
  return names;
}

json DescribeOption(const CLI::Option& option) {
  // A flag expects no items, so its value is left "" below even if it has an option text.
  const bool takesValue = option.get_items_expected_max() > 0;
  return {
      {"names", OptionNames(option)},
      {"positional", option.nonpositional() ? "" : option.get_name(true)},
      // What help shows after the names: the option's text when it has one.
      {"value", !takesValue                        ? ""
                : option.get_option_text().empty() ? option.get_type_name()
                                                   : option.get_option_text()},
      {"takes_value", takesValue},
      {"values_min", option.get_expected_min()},
      {"many", option.get_expected_max() == CLI::detail::expected_max_vector_size},
      {"default", option.get_default_str()},
      {"required", option.get_required()},
      {"description", option.get_description()},
      {"excludes", OtherOptions(option.get_excludes())},
      {"needs", OtherOptions(option.get_needs())},
      {"env", option.get_envname()},
  };
}

// The options help shows, in the order they were defined; an option group's
// own help flag is not one of them.
json DescribeOptions(const CLI::App& app, bool group) {
  json options = json::array();
  for (const CLI::Option* option : app.get_options()) {
    // An empty group name marks an option as hidden in CLI11; this keeps the viewer's
    // --describe-cli out of its own output.
    if (option->get_group().empty() || (group && option == app.get_help_ptr())) continue;
    options.push_back(DescribeOption(*option));
  }
  return options;
}

// command is the whole path as typed, grown by one word per level: "qf" with a subcommand "render"
// recurses with "qf render", while "name" holds the last word alone.
json DescribeCommand(const CLI::App& app, const std::string& command) {
  json groups = json::array();
  json subcommands = json::array();
  // The filter that accepts everything asks for the defined subcommands; without a filter CLI11
  // returns those parsed in this run.
  for (const CLI::App* sub : app.get_subcommands([](const CLI::App*) { return true; })) {
    if (sub->get_group().empty()) continue;  // hidden
    // CLI11 keeps an option group as a subcommand without a name, its title stored as its group.
    if (sub->get_name().empty()) {
      groups.push_back({{"name", sub->get_group()},
                        {"description", sub->get_description()},
                        {"options", DescribeOptions(*sub, true)}});
    } else {
      subcommands.push_back(DescribeCommand(*sub, command + " " + sub->get_name()));
    }
  }
  return {
      {"name", app.get_name()},
      {"command", command},
      {"description", app.get_description()},
      {"footer", app.get_footer()},
      {"options", DescribeOptions(app, false)},
      {"groups", groups},
      {"subcommands", subcommands},
  };
}

}  // namespace

std::string DescribeCommandLine(const CLI::App& app) {
  // Keys come out sorted, not in the order written above. dump throws on text that is not valid
  // UTF-8.
  return DescribeCommand(app, app.get_name()).dump(2) + "\n";
}

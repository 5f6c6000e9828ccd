// Writes the bash completion of orbiplot from its option table: the subcommands, each
// command's options, and for an option's value its words, a file or a folder name.
//
//   orbi_completion_gen OUT
//
// The script needs nothing but bash itself (no bash-completion helpers), so that it also
// works sourced by hand.
#include <fstream>
#include <iostream>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/options.h"

namespace {

// The script, its generated parts marked: @COMMANDS@ the subcommands as a case pattern,
// @VALUES@ the case lines of the options' values, @OPTIONS@ those of each command's
// options, @WORDS@ the subcommands as words.
constexpr std::string_view Template = R"(
# Bash completion of orbiplot: its commands, their options and the values they take.
# Made by the build from orbiplot's option table (tools/completion_gen.cpp).

_orbiplot() {
  local cur=${COMP_WORDS[COMP_CWORD]} prev= prefix=
  ((COMP_CWORD > 0)) && prev=${COMP_WORDS[COMP_CWORD - 1]}
  # --option=value: bash takes the '=' for a word of its own, or leaves it in the word.
  if [[ $cur == = ]]; then
    cur=
  elif [[ $prev == = ]] && ((COMP_CWORD > 1)); then
    prev=${COMP_WORDS[COMP_CWORD - 2]}
  elif [[ $cur == -*=* ]]; then
    prev=${cur%%=*} prefix=${cur%%=*}= cur=${cur#*=}
  fi
  local command=
  ((COMP_CWORD > 1)) && command=${COMP_WORDS[1]}
  case $command in
    @COMMANDS@) ;;
    *) command= ;;
  esac
  # Words after "--" are names, never options.
  local i ended=
  for ((i = 1; i < COMP_CWORD; i++)); do
    [[ ${COMP_WORDS[i]} == -- ]] && ended=1
  done
  local kind= words=
  if [[ -z $ended ]]; then
    case "$command $prev" in
@VALUES@    esac
  fi
  if [[ -z $kind ]]; then
    if [[ -z $ended && $cur == -* ]]; then
      kind=words
      case $command in
@OPTIONS@      esac
    elif [[ -z $command ]] && ((COMP_CWORD == 1)); then
      kind=words words='@WORDS@'
    elif [[ -z $command ]]; then
      kind=text  # orbiplot itself takes no names
    else
      kind=file
    fi
  fi
  COMPREPLY=()
  case $kind in
    words) mapfile -t COMPREPLY < <(compgen -W "$words" -- "$cur") ;;
    file) mapfile -t COMPREPLY < <(compgen -f -- "$cur") ;;
    folder) mapfile -t COMPREPLY < <(compgen -d -- "$cur") ;;
  esac
  # Folders get their slash, names their quoting, as file names do.
  [[ $kind == file || $kind == folder ]] && compopt -o filenames 2> /dev/null
  if [[ -n $prefix ]]; then
    for i in "${!COMPREPLY[@]}"; do COMPREPLY[i]=$prefix${COMPREPLY[i]}; done
  fi
  return 0
}
complete -F _orbiplot orbiplot
)";

// The word that names the command on the command line: "plot" of "orbiplot plot"; none
// for orbiplot itself.
std::string CommandWord(const CommandSpec& spec) {
  const std::size_t blank = spec.name.find(' ');
  return blank == std::string_view::npos ? "" : std::string(spec.name.substr(blank + 1));
}

std::string Join(const std::vector<std::string>& items, std::string_view between) {
  std::string text;
  for (const std::string& item : items) text += (text.empty() ? "" : std::string(between)) + item;
  return text;
}

// The alternatives of a value such as "csv|json", as words.
std::string ChoiceWords(std::string_view value) {
  std::string words(value);
  for (char& c : words) {
    if (c == '|') c = ' ';
  }
  return words;
}

// The script's word for how a value other than a choice of words is completed.
std::string KindWord(ValueKind kind) {
  switch (kind) {
    case ValueKind::File:
      return "file";
    case ValueKind::Folder:
      return "folder";
    default:
      return "text";
  }
}

void Fill(std::string& text, std::string_view mark, const std::string& part) {
  text.replace(text.find(mark), mark.size(), part);
}

std::string Script() {
  std::vector<std::string> subcommands;
  std::map<std::string, std::vector<std::string>> options;  // of each command's word
  std::string choices;                                      // the case lines of the values of words
  // The case patterns ("'plot --format'") of the options whose value is of each kind.
  std::map<std::string, std::vector<std::string>> patterns;
  for (const CommandSpec& spec : CommandTable()) {
    const std::string word = CommandWord(spec);
    if (!word.empty()) subcommands.push_back(word);
    for (const OptionSpec& option : OptionTable()) {
      if (option.command != spec.command) continue;
      for (std::string_view name : {option.name, option.alias}) {
        if (name.empty()) continue;
        options[word].emplace_back(name);
        if (option.value.empty()) continue;
        const std::string pattern = "'" + word + " " + std::string(name) + "'";
        if (option.kind == ValueKind::Choice) {
          choices +=
              "      " + pattern + ") kind=words words='" + ChoiceWords(option.value) + "' ;;\n";
        } else {
          patterns[KindWord(option.kind)].push_back(pattern);
        }
      }
    }
  }
  std::string values = choices;
  for (const auto& [kind, alternatives] : patterns) {
    values += "      " + Join(alternatives, " | ") + ") kind=" + kind + " ;;\n";
  }
  std::string optionLines;
  for (const auto& [word, names] : options) {
    optionLines += "        '" + word + "') words='" + Join(names, " ") + "' ;;\n";
  }
  std::string script(Template.substr(1));
  Fill(script, "@COMMANDS@", Join(subcommands, " | "));
  Fill(script, "@VALUES@", values);
  Fill(script, "@OPTIONS@", optionLines);
  Fill(script, "@WORDS@", Join(subcommands, " "));
  return script;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: orbi_completion_gen OUT\n";
    return 2;
  }
  std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
  out << Script();
  out.close();
  if (!out) {
    std::cerr << "orbi_completion_gen: cannot write " << argv[1] << '\n';
    return 1;
  }
  return 0;
}

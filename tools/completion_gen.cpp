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

// The word that names the command on the command line: "plot" of "orbiplot plot"; none
// for orbiplot itself.
std::string CommandWord(const CommandSpec& spec) {
  const std::size_t blank = spec.name.find(' ');
  return blank == std::string_view::npos ? "" : std::string(spec.name.substr(blank + 1));
}

std::string Join(const std::vector<std::string>& words) {
  std::string text;
  for (const std::string& word : words) text += (text.empty() ? "" : " ") + word;
  return text;
}

// The alternatives of a value such as "csv|json".
std::string ChoiceWords(std::string_view value) {
  std::string words(value);
  for (char& c : words) {
    if (c == '|') c = ' ';
  }
  return words;
}

// The case patterns ("'plot --format'") of the options of one kind of value, joined by bars.
struct ValuePatterns {
  std::vector<std::string> files;
  std::vector<std::string> folders;
  std::vector<std::string> texts;
  std::vector<std::pair<std::string, std::string>> choices;  // the pattern, its words
};

std::string Alternatives(const std::vector<std::string>& patterns) {
  std::string text;
  for (const std::string& pattern : patterns) text += (text.empty() ? "" : " | ") + pattern;
  return text;
}

std::string Script() {
  std::vector<std::string> subcommands;
  std::map<std::string, std::vector<std::string>> options;  // of each command word
  ValuePatterns values;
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
        switch (option.kind) {
          case ValueKind::Choice: values.choices.emplace_back(pattern, ChoiceWords(option.value)); break;
          case ValueKind::File: values.files.push_back(pattern); break;
          case ValueKind::Folder: values.folders.push_back(pattern); break;
          case ValueKind::Text: values.texts.push_back(pattern); break;
        }
      }
    }
  }

  std::string s =
      "# Bash completion of orbiplot: its commands, their options and the values they take.\n"
      "# Made by the build from orbiplot's option table (tools/completion_gen.cpp).\n"
      "\n"
      "_orbiplot() {\n"
      "  local cur=${COMP_WORDS[COMP_CWORD]} prev= prefix=\n"
      "  ((COMP_CWORD > 0)) && prev=${COMP_WORDS[COMP_CWORD - 1]}\n"
      "  # --option=value: bash takes the '=' for a word of its own, or leaves it in the word.\n"
      "  if [[ $cur == = ]]; then\n"
      "    cur=\n"
      "  elif [[ $prev == = ]] && ((COMP_CWORD > 1)); then\n"
      "    prev=${COMP_WORDS[COMP_CWORD - 2]}\n"
      "  elif [[ $cur == -*=* ]]; then\n"
      "    prev=${cur%%=*} prefix=${cur%%=*}= cur=${cur#*=}\n"
      "  fi\n"
      "  local command=\n"
      "  ((COMP_CWORD > 1)) && command=${COMP_WORDS[1]}\n"
      "  case $command in\n"
      "    " + Alternatives(subcommands) + ") ;;\n"
      "    *) command= ;;\n"
      "  esac\n"
      "  # Words after \"--\" are names, never options.\n"
      "  local i ended=\n"
      "  for ((i = 1; i < COMP_CWORD; i++)); do\n"
      "    [[ ${COMP_WORDS[i]} == -- ]] && ended=1\n"
      "  done\n"
      "  local kind= words=\n"
      "  if [[ -z $ended ]]; then\n"
      "    case \"$command $prev\" in\n";
  for (const auto& [pattern, words] : values.choices) {
    s += "      " + pattern + ") kind=words words='" + words + "' ;;\n";
  }
  for (const auto& [patterns, kind] : {std::pair{&values.files, "file"},
                                       std::pair{&values.folders, "folder"},
                                       std::pair{&values.texts, "text"}}) {
    if (!patterns->empty()) s += "      " + Alternatives(*patterns) + ") kind=" + kind + " ;;\n";
  }
  s += "    esac\n"
       "  fi\n"
       "  if [[ -z $kind ]]; then\n"
       "    if [[ -z $ended && $cur == -* ]]; then\n"
       "      kind=words\n"
       "      case $command in\n";
  for (const auto& [word, names] : options) {
    s += "        '" + word + "') words='" + Join(names) + "' ;;\n";
  }
  s += "      esac\n"
       "    elif [[ -z $command ]] && ((COMP_CWORD == 1)); then\n"
       "      kind=words words='" + Join(subcommands) + "'\n"
       "    elif [[ -z $command ]]; then\n"
       "      kind=text  # orbiplot itself takes no names\n"
       "    else\n"
       "      kind=file\n"
       "    fi\n"
       "  fi\n"
       "  COMPREPLY=()\n"
       "  case $kind in\n"
       "    words) mapfile -t COMPREPLY < <(compgen -W \"$words\" -- \"$cur\") ;;\n"
       "    file) mapfile -t COMPREPLY < <(compgen -f -- \"$cur\") ;;\n"
       "    folder) mapfile -t COMPREPLY < <(compgen -d -- \"$cur\") ;;\n"
       "  esac\n"
       "  # Folders get their slash, names their quoting, as file names do.\n"
       "  [[ $kind == file || $kind == folder ]] && compopt -o filenames 2> /dev/null\n"
       "  if [[ -n $prefix ]]; then\n"
       "    for i in \"${!COMPREPLY[@]}\"; do COMPREPLY[i]=$prefix${COMPREPLY[i]}; done\n"
       "  fi\n"
       "  return 0\n"
       "}\n"
       "complete -F _orbiplot orbiplot\n";
  return s;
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

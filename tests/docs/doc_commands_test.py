#!/usr/bin/env python3
"""Every `orbiplot plot` and `orbiplot export` line of the README, and of the man page's
EXAMPLES, runs as written from the repository's root on the bundled examples, with the exit
status it says (a trailing "# exit status N", else 0).

Each document's lines run in a folder of their own that holds a copy of examples/, an
empty docs/ and build/, a link to the built program's folder, so that the line that puts
build/ on the PATH works as written. A code block that holds such a line is run whole, in
order, in one shell (its mkdir and PATH lines too), as are the lines that set the PATH
elsewhere; lines with --sshlogin need other machines and are not run, and GNU parallel's
lines are skipped where it is not installed. A picture the README shows from docs/ must be
made again by its lines, byte for byte.

    doc_commands_test.py SOURCE_FOLDER PROGRAM_FOLDER
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile

BATCH = re.compile(r"\borbiplot (plot|export)\b")
STATUS = re.compile(r"#\s*exit status (\d+)")
PATH_LINE = re.compile(r"^export PATH=")


def markdown_blocks(text):
    """The code blocks of a markdown text: indented by four blanks, or fenced."""
    blocks, block, fenced = [], None, False
    for line in text.split("\n"):
        if line.startswith("```"):
            if block is not None:
                blocks.append(block)
            block = None if fenced else []
            fenced = not fenced
        elif fenced:
            block.append(line)
        elif line.startswith("    "):
            block = block if block is not None else []
            block.append(line[4:])
        elif line.strip() == "" and block is not None:
            block.append("")
        else:
            if block is not None:
                blocks.append(block)
            block = None
    if block is not None:
        blocks.append(block)
    return blocks


def unescape_roff(line):
    for escape, text in (("\\-", "-"), ("\\(dq", '"'), ("\\(aq", "'"), ("\\e", "\\"),
                         ("\\&", "")):
        line = line.replace(escape, text)
    return line


def man_example_blocks(text):
    """The .EX blocks of the man page's EXAMPLES section, as typed."""
    blocks, block, in_examples = [], None, False
    for line in text.split("\n"):
        if line.startswith(".SH"):
            in_examples = line.strip() == ".SH EXAMPLES"
        elif in_examples and line == ".EX":
            block = []
        elif in_examples and line == ".EE" and block is not None:
            blocks.append(block)
            block = None
        elif block is not None:
            block.append(unescape_roff(line))
    return blocks


def commands(block):
    """The shell commands of a block: a line ending in a backslash or a bar goes on in
    the next, and a loop lasts to its done."""
    result, current, depth = [], [], 0
    for line in block:
        if not current and not line.strip():
            continue
        current.append(line)
        stripped = line.strip()
        if re.match(r"(for|while|until) ", stripped):
            depth += 1
        if stripped == "done" or stripped.startswith("done "):
            depth -= 1
        if depth > 0 or stripped.endswith("\\") or stripped.endswith("|"):
            continue
        result.append("\n".join(current))
        current = []
    if current:
        result.append("\n".join(current))
    return result


def runnable(blocks):
    """The commands to run, in order: every command of a block that holds a batch line,
    and the lines that set the PATH."""
    chosen = []
    for block in blocks:
        cmds = commands(block)
        if any(BATCH.search(c) for c in cmds):
            chosen.extend(cmds)
        else:
            chosen.extend(c for c in cmds if PATH_LINE.match(c))
    return chosen


def run_document(name, cmds, source, program, failures):
    """Runs the commands in a fresh copy; returns the copy's folder (kept for the picture
    check) after adding what failed to `failures`."""
    work = tempfile.mkdtemp(prefix="orbi-doc-commands-")
    shutil.copytree(os.path.join(source, "examples"), os.path.join(work, "examples"))
    os.mkdir(os.path.join(work, "docs"))
    os.symlink(os.path.abspath(program), os.path.join(work, "build"))
    has_parallel = shutil.which("parallel") is not None
    script, expected = ["cd \"$1\" || exit 99"], {}
    for i, cmd in enumerate(cmds):
        if "--sshlogin" in cmd:
            continue
        if re.match(r"\s*parallel\b", cmd) and not has_parallel:
            print(f"{name}: skipped, GNU parallel is not installed: {cmd}")
            continue
        match = STATUS.search(cmd)
        expected[i] = int(match.group(1)) if match else 0
        script += [f"echo '--- {i}' >&2", cmd, f"echo \"{i} $?\" >> \"$2\""]
    statuses = os.path.join(work, ".statuses")
    with open(os.devnull) as nothing:
        run = subprocess.run(["bash", "-c", "\n".join(script), "bash", work, statuses],
                             stdin=nothing, capture_output=True, text=True, timeout=600)
    got = {}
    if os.path.exists(statuses):
        with open(statuses) as f:
            for line in f:
                i, status = line.split()
                got[int(i)] = int(status)
    said = {}  # what each command said on standard error
    for part in run.stderr.split("--- ")[1:]:
        i, _, text = part.partition("\n")
        said[int(i)] = text
    for i, status in expected.items():
        if got.get(i) != status:
            failures.append(f"{name}: exit status {got.get(i)}, not {status}, of:\n"
                            f"{cmds[i]}\nwhich said:\n{said.get(i, run.stderr)}")
    print(f"{name}: {len(expected)} commands run")
    return work


def main():
    source, program = sys.argv[1], sys.argv[2]
    failures = []
    with open(os.path.join(source, "README.md"), encoding="utf-8") as f:
        readme = f.read()
    with open(os.path.join(source, "docs", "orbiplot.1"), encoding="utf-8") as f:
        man = f.read()
    documents = [("README.md", runnable(markdown_blocks(readme))),
                 ("docs/orbiplot.1", runnable(man_example_blocks(man)))]
    copies = []
    for name, cmds in documents:
        if not any(BATCH.search(c) for c in cmds):
            failures.append(f"{name}: no orbiplot plot or export line found")
        copies.append(run_document(name, cmds, source, program, failures))
    # The pictures the README shows from docs/ are made by its own lines.
    for picture in re.findall(r"!\[[^\]]*\]\((docs/[^)]+)\)", readme):
        made = os.path.join(copies[0], picture)
        if not os.path.exists(made):
            failures.append(f"README.md: no line of it makes {picture}")
            continue
        with open(made, "rb") as a, open(os.path.join(source, picture), "rb") as b:
            if a.read() != b.read():
                failures.append(f"README.md: {picture} made again differs from the one kept")
    for copy in copies:
        shutil.rmtree(copy)
    for failure in failures:
        print("FAIL:", failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())

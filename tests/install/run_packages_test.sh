#!/usr/bin/env bash
# What scripts/run.sh and scripts/test.sh install on a machine that has nothing yet: both
# run with stand-ins for dpkg-query (every package missing), apt-get (which only notes what
# it is asked to install) and cmake (which stops the script there). run.sh must ask for
# none of the tests' tools (clang and its fuzzing runtime, ghostscript, Xvfb, GoogleTest),
# not even through what its packages depend on or recommend; test.sh asks for all of
# run.sh's packages and the tests' tools. run.sh says what it does before each long step,
# and shows what a failed step said.
# Usage: run_packages_test.sh SOURCE_FOLDER
set -u
root=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

mkdir -p "$work/bin"
printf '#!/bin/sh\nexit 1\n' > "$work/bin/dpkg-query"
printf '#!/bin/sh\necho "CMake Error: the stand-in stops here" >&2\nexit 3\n' > "$work/bin/cmake"
printf '#!/bin/sh\nexec "$@"\n' > "$work/bin/sudo"
cat > "$work/bin/apt-get" << STANDIN
#!/bin/sh
[ "\$1" = install ] || exit 0
for p in "\$@"; do
  case "\$p" in
    install | -*) ;;
    *) echo "\$p" >> "$work/installed" ;;
  esac
done
STANDIN
chmod +x "$work/bin/"*

# The packages a script asks for, one a line, sorted.
asked() {
  rm -f "$work/installed"
  PATH="$work/bin:$PATH" "$root/scripts/$1" > "$work/$1.log" 2>&1
  sort -u "$work/installed" 2> /dev/null
}
run=$(asked run.sh)
test=$(asked test.sh)
[ -n "$run" ] || fail "run.sh asked for nothing: $(cat "$work/run.sh.log")"
for said in "run.sh: installing" "run.sh: building orbiplot" \
  "CMake Error: the stand-in stops here" "run.sh: the build could not be set up"; do
  grep -qF "$said" "$work/run.sh.log" ||
    fail "run.sh did not say '$said': $(cat "$work/run.sh.log")"
done

tools='^(clang(-[0-9.]+)?|libclang-rt(-[0-9]+)?-dev|llvm(-[0-9.]+)?|ghostscript|gs|xvfb|libgtest-dev|googletest)$'
bad=$(echo "$run" | grep -E "$tools")
[ -z "$bad" ] || fail "run.sh installs the tests' tools: $bad"
for p in clang ghostscript xvfb libgtest-dev python3; do
  echo "$test" | grep -qx "$p" || fail "test.sh does not install $p"
done
missing=$(comm -23 <(echo "$run") <(echo "$test"))
[ -z "$missing" ] || fail "test.sh lacks run.sh's packages: $missing"

# What the run packages bring along, as this machine's package lists know them.
if command -v apt-cache > /dev/null &&
  closure=$(apt-cache depends --recurse --no-suggests --no-conflicts --no-breaks \
    --no-replaces --no-enhances $run 2> /dev/null); then
  pulled=$(echo "$closure" | grep -v '^ ' | sort -u | grep -E "$tools")
  [ -z "$pulled" ] || fail "run.sh's packages bring along: $pulled"
else
  echo "no package lists to follow the dependencies in: that part skipped"
fi

if [ "$failures" -ne 0 ]; then
  echo "$failures failure(s)"
  exit 1
fi
echo "run packages: all checks passed"

#!/usr/bin/env python3
"""Times whole processes in alternating rounds with hyperfine, so that a change in the
machine's load during the benchmark falls on every command alike.

    bench/alternate.py --rounds R --runs K --json OUT.json NAME=COMMAND ...

Each round runs hyperfine once over every command (after one warm-up run of each), K runs
of each, the commands in the given order in even rounds and reversed in odd ones; a
COMMAND is run without a shell (hyperfine -N). OUT.json gets, for each NAME, every run's
time, their median, minimum and maximum, and the median of each round; the same is
printed as a table. A benchmark's goals are ratios of two commands' times, which
`ratio` gives (imported from this file): the ratio of the medians, and the least and the
greatest of the rounds' ratios of their medians.
"""
import argparse
import json
import statistics
import subprocess
import sys
import tempfile


def run_rounds(commands, rounds, runs):
    times = {name: [] for name, _ in commands}
    per_round = {name: [] for name, _ in commands}
    with tempfile.TemporaryDirectory() as work:
        for r in range(rounds):
            order = commands if r % 2 == 0 else list(reversed(commands))
            out = f"{work}/round{r}.json"
            line = ["hyperfine", "-N", "--style", "none", "--warmup", "1", "--runs", str(runs),
                    "--export-json", out]
            for name, command in order:
                line += ["-n", name, command]
            # Its warnings (outliers on a busy machine) would come once a round; its
            # failures are shown.
            done = subprocess.run(line, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                                  text=True)
            if done.returncode != 0:
                sys.exit(f"alternate: hyperfine failed:\n{done.stderr}")
            for result in json.load(open(out))["results"]:
                times[result["command"]] += result["times"]
                per_round[result["command"]].append(statistics.median(result["times"]))
    return {
        name: {
            "times": times[name],
            "median": statistics.median(times[name]),
            "min": min(times[name]),
            "max": max(times[name]),
            "round_medians": per_round[name],
        }
        for name, _ in commands
    }


def ratio(results, a, b):
    """The ratio of a's median to b's, and the least and greatest of the rounds' ratios."""
    rounds = [x / y for x, y in zip(results[a]["round_medians"], results[b]["round_medians"])]
    return results[a]["median"] / results[b]["median"], min(rounds), max(rounds)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--json", required=True)
    parser.add_argument("commands", nargs="+", metavar="NAME=COMMAND")
    args = parser.parse_args()
    commands = [tuple(c.split("=", 1)) for c in args.commands]
    results = run_rounds(commands, args.rounds, args.runs)
    json.dump(results, open(args.json, "w"))
    print(f"{'':24} {'median':>10} {'min':>10} {'max':>10}   ({args.rounds} rounds of "
          f"{args.runs} runs)")
    for name, _ in commands:
        r = results[name]
        print(f"{name:24} {r['median'] * 1000:8.1f}ms {r['min'] * 1000:8.1f}ms "
              f"{r['max'] * 1000:8.1f}ms")
    return 0


if __name__ == "__main__":
    sys.exit(main())

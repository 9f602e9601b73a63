#!/usr/bin/python3
"""Plays seeded headless matches of the game scene and tells how they went.

    tools/playtest/bot_matches.py build/release/zombie-shooter [--modes 0,1,2] [--maps 0,1,2]
        [--seeds 1-20] [--jobs 6] [--player bot|idle] [--character 0]

Each match is the game binary run headless on scene 1 with the starting loadout
(first pistol, rifle and melee weapon), the mode and map stored as the menu
would store them, and either the autoplay player (--bot) or nobody at the
controls (idle: the character stands and never fires). The script probes the
vitals every second; a match is won when it pauses with the player alive, lost
when the player dies, and counts as timed out if neither happens by 330 s.
Prints one line per match and, per mode and map, the wins and the mean survival.
"""
import argparse
import concurrent.futures
import json
import os
import subprocess
import sys
import tempfile

MODES = {0: "waves", 1: "race", 2: "capture"}
MAPS = {0: "valley", 1: "village", 2: "cottage"}
END = 330


def script(mode, game_map, character):
    lines = [{"t": 0, "pref": k, "int": v}
             for k, v in (("Mode", mode), ("Map", game_map), ("Character", character),
                          ("Gun0", 1), ("AR0", 1), ("Knife0", 1))]
    for t in range(1, END):
        lines.append({"t": t, "probe": "#MainCamera", "component": "StatisticManager",
                      "fields": ["_hp", "Die", "Paused", "EnemiesPerRound", "_bullets", "CoinsPerRound"]})
    lines.append({"t": END, "quit": True})
    return "\n".join(json.dumps(l) for l in lines) + "\n"


def play(binary, data, mode, game_map, seed, player, character):
    with tempfile.TemporaryDirectory(prefix="zs-playtest-") as tmp:
        path = os.path.join(tmp, "run.jsonl")
        with open(path, "w") as f:
            f.write(script(mode, game_map, character))
        args = [binary, "--headless", "--seed", str(seed), "--scene", "1",
                "--profile", os.path.join(tmp, "profile.txt"), "--script", path]
        if data:
            args += ["--data", data]
        if player == "bot":
            args.append("--bot")
        out = subprocess.run(args, capture_output=True, text=True, check=False).stdout
    result = {"mode": mode, "map": game_map, "seed": seed, "outcome": "timeout", "time": END,
              "kills": 0, "hp": 0, "bullets": 0, "coins": 0}
    for line in out.splitlines():
        try:
            v = json.loads(line)["values"]
            t = json.loads(line)["t"]
        except (ValueError, KeyError):
            continue
        result.update(kills=v["EnemiesPerRound"], hp=v["_hp"], bullets=v["_bullets"], coins=v["CoinsPerRound"])
        if v["Die"] or v["Paused"]:
            result.update(outcome="lost" if v["Die"] else "won", time=t)
            break
    return result


def seeds(text):
    a, _, b = text.partition("-")
    return range(int(a), int(b or a) + 1)


def main():
    p = argparse.ArgumentParser()
    p.add_argument("binary")
    p.add_argument("--modes", default="0,1,2")
    p.add_argument("--maps", default="0,1,2")
    p.add_argument("--seeds", default="1-20", type=seeds)
    p.add_argument("--jobs", default=6, type=int)
    p.add_argument("--player", default="bot", choices=["bot", "idle"])
    p.add_argument("--character", default=0, type=int)
    p.add_argument("--data", default="", help="a data folder other than the one beside the binary")
    p.add_argument("--quiet", action="store_true")
    o = p.parse_args()
    runs = [(m, g, s) for m in map(int, o.modes.split(",")) for g in map(int, o.maps.split(",")) for s in o.seeds]
    with concurrent.futures.ThreadPoolExecutor(o.jobs) as pool:
        results = list(pool.map(lambda r: play(o.binary, o.data, *r, o.player, o.character), runs))
    for r in results:
        if not o.quiet:
            print(f"{MODES[r['mode']]:8} {MAPS[r['map']]:8} seed {r['seed']:3}: {r['outcome']:7} at {r['time']:3} s, "
                  f"{r['kills']:3} kills, hp {r['hp']:.0f}, bullets {r['bullets']:.0f}, coins {r['coins']}")
    for m in sorted({r["mode"] for r in results}):
        for g in sorted({r["map"] for r in results}):
            rs = [r for r in results if r["mode"] == m and r["map"] == g]
            won = sum(r["outcome"] == "won" for r in rs)
            print(f"{MODES[m]:8} {MAPS[g]:8}: won {won:2} of {len(rs)}, "
                  f"mean survival {sum(r['time'] for r in rs) / len(rs):5.1f} s, "
                  f"mean kills {sum(r['kills'] for r in rs) / len(rs):5.1f}")
    return 0


if __name__ == "__main__":
    sys.exit(main())

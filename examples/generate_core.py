#!/usr/bin/env python3
"""Writes a deterministic core data file for the sample designs.

The file is the lock row followed by one row per map row, each row a token of "0"/"1"
characters: tiles x 208 bits for plain array data, tiles x 256 bits for encrypted (pre-encrypted,
random-looking) array data. Plain rows are built from a small pool of tile configurations with a
few bits changed, as real configurations repeat structure; the same arguments always give the
same file.

    generate_core.py --rows 48 --tiles 4 [--encrypted] [--seed N] -o core.dat

The die's device data file (ddf/<DIE>.ddf, section [DEVICE_PROG_INFO]) gives both numbers:
--rows is NumberOfMapRows and --tiles is RowBits / 208, which is also EncRowBits / 256. For the
large die KQ90T30F8: --rows 3000 --tiles 30; for KQ4T2F6: --rows 48 --tiles 4. Other numbers
give a file that gadro refuses for that die (rows of the wrong length, or too few rows).
"""
import argparse
import sys


class XorShift:
    """xorshift64*: deterministic across platforms and Python versions."""

    def __init__(self, seed):
        self.state = (seed * 0x9E3779B97F4A7C15 + 1) & 0xFFFFFFFFFFFFFFFF or 1

    def next(self):
        x = self.state
        x ^= (x >> 12)
        x ^= (x << 25) & 0xFFFFFFFFFFFFFFFF
        x ^= (x >> 27)
        self.state = x
        return (x * 0x2545F4914F6CDD1D) & 0xFFFFFFFFFFFFFFFF

    def below(self, n):
        return self.next() % n

    def bits(self, count, ones_per_256):
        return "".join("1" if self.below(256) < ones_per_256 else "0" for _ in range(count))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0],
                                     epilog="\n".join(__doc__.splitlines()[8:]).strip(),
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--rows", type=int, required=True, help="number of map rows: the die's NumberOfMapRows")
    parser.add_argument("--tiles", type=int, required=True,
                        help="tiles per row: the die's RowBits / 208 (= EncRowBits / 256)")
    parser.add_argument("--encrypted", action="store_true", help="rows of encrypted array data")
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("-o", "--output", required=True)
    args = parser.parse_args()
    if args.rows < 1 or args.tiles < 1:
        sys.exit("generate_core.py: rows and tiles must be at least 1")

    rng = XorShift(args.seed)
    tile_bits = 256 if args.encrypted else 208
    row_bits = args.tiles * tile_bits
    with open(args.output, "w", newline="\n") as out:
        if args.encrypted:
            out.write(rng.bits(row_bits, 128) + "\n")
            for _ in range(args.rows):
                out.write(rng.bits(row_bits, 128) + "\n")
            return
        # Lock row: the lock bit of each tile set.
        out.write("".join("0" * (tile_bits - 1) + "1" for _ in range(args.tiles)) + "\n")
        pool = [rng.bits(tile_bits, 30) for _ in range(16)]
        for _ in range(args.rows):
            row = []
            for _ in range(args.tiles):
                tile = list(pool[rng.below(len(pool))])
                for _ in range(rng.below(4)):
                    at = rng.below(tile_bits)
                    tile[at] = "1" if tile[at] == "0" else "0"
                row.append("".join(tile))
            out.write("".join(row) + "\n")


if __name__ == "__main__":
    main()

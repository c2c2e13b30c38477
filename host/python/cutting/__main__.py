"""python3 -m cutting rank --library FILE --material M [--tilts T] [--size N] --dask ADDRESS|local

The Dask side of `cutting-host library rank --dask`: ranks a library on a
cluster and prints the counts as JSON.
"""
import argparse
import json
import sys

from . import Error, library


def main(argv=None):
    parser = argparse.ArgumentParser(prog="python3 -m cutting")
    commands = parser.add_subparsers(dest="command", required=True)
    rank = commands.add_parser("rank", help="rank a library's designs on a Dask cluster")
    rank.add_argument("--library", required=True)
    rank.add_argument("--material", required=True)
    rank.add_argument("--tilts", default="")
    rank.add_argument("--size", type=int, default=256)
    rank.add_argument("--no-fire", action="store_true")
    rank.add_argument("--dask", required=True, help="the scheduler's address, or local for a LocalCluster")
    rank.add_argument("--batch-size", type=int, default=8)
    args = parser.parse_args(argv)
    try:
        if args.dask == "local":
            client = "local"
        else:
            from dask.distributed import Client
            client = Client(args.dask)
        counts = library.rank(args.library, args.material, args.tilts, args.size, not args.no_fire, client=client,
                              batch_size=args.batch_size)
    except Error as error:
        print(f"cutting-host: {error}", file=sys.stderr)
        return 2
    except OSError as error:
        print(f"cutting-host: cannot reach the Dask scheduler {args.dask}: {error}", file=sys.stderr)
        return 2
    print(json.dumps(counts))
    return 1 if counts["stopped"] else 0


if __name__ == "__main__":
    sys.exit(main())

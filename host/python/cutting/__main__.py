"""python3 -m cutting rank --library FILE --material M [--tilts T] [--size N] --dask ADDRESS|local
python3 -m cutting retarget --library FILE --material M [--tilts T] [--starts N] ... --dask ADDRESS|local

The Dask side of `cutting-host library rank --dask` and `library retarget
--dask`: runs on a cluster and prints the counts as JSON.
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
    retarget = commands.add_parser("retarget", help="retarget a library's designs on a Dask cluster")
    retarget.add_argument("--library", required=True)
    retarget.add_argument("--material", required=True)
    retarget.add_argument("--tilts", default="30:10")
    retarget.add_argument("--starts", type=int, default=2)
    retarget.add_argument("--evaluations", type=int, default=0)
    retarget.add_argument("--search-size", type=int, default=64)
    retarget.add_argument("--confirm-size", type=int, default=256)
    retarget.add_argument("--dask", required=True, help="the scheduler's address, or local for a LocalCluster")
    retarget.add_argument("--batch-size", type=int, default=1)
    args = parser.parse_args(argv)
    try:
        if args.dask == "local":
            client = "local"
        else:
            from dask.distributed import Client
            client = Client(args.dask)
        if args.command == "retarget":
            counts = library.retarget(args.library, args.material, args.tilts, args.starts, args.evaluations,
                                      args.search_size, args.confirm_size, client=client, batch_size=args.batch_size)
        else:
            counts = library.rank(args.library, args.material, args.tilts, args.size, not args.no_fire,
                                  client=client, batch_size=args.batch_size)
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

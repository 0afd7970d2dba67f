"""qeltviz-dask SCHEDULER INPUTS... --out-dir DIR: qeltviz.dask.convert from
the shell against a running scheduler. Prints one line per failed file and a
summary on stderr; exit code 0 when every file was converted or skipped, 2
when a file failed, 1 for a usage error."""
import argparse
import sys


def main(argv=None):
    parser = argparse.ArgumentParser(prog="qeltviz-dask", description=__doc__.split("\n\n")[0])
    parser.add_argument("scheduler", help="the scheduler's address (tcp://host:8786) or its scheduler file")
    parser.add_argument("inputs", nargs="+", help="files and folders to convert")
    parser.add_argument("--out-dir", required=True, help="where the outputs go")
    parser.add_argument("--format", choices=("glb", "gltf"), default="glb")
    parser.add_argument("--timeout", type=float, help="seconds a file may take (qeltviz convert --timeout)")
    parser.add_argument("--max-memory", type=float, help="megabytes a conversion may use (--max-memory)")
    parser.add_argument("--keep-hidden", action="store_true")
    parser.add_argument("--report", help="the JSON-lines report (default OUT_DIR/qeltviz-report.jsonl)")
    arguments = parser.parse_args(argv)

    from distributed import Client

    import qeltviz.dask

    address = arguments.scheduler
    connect = {"scheduler_file": address} if address.endswith(".json") else {"address": address}
    try:
        with Client(timeout=30, **connect) as client:
            records = qeltviz.dask.convert(arguments.inputs, arguments.out_dir, client, format=arguments.format,
                                           timeout=arguments.timeout, max_memory=arguments.max_memory,
                                           keep_hidden=arguments.keep_hidden, report=arguments.report)
    except (OSError, ValueError) as error:
        print(f"qeltviz-dask: {error}", file=sys.stderr)
        return 1
    failed = [record for record in records if record["exit_code"] != 0]
    for record in failed:
        print(record["error"], file=sys.stderr)
    skipped = sum(record["status"] == "skipped" for record in records)
    print(f"qeltviz-dask: {len(records) - len(failed) - skipped} converted, {skipped} skipped, {len(failed)} failed",
          file=sys.stderr)
    return 2 if failed else 0


if __name__ == "__main__":
    sys.exit(main())

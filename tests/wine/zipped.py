"""The zip download holds the kv36.exe that was built (with its manifest
and resources), and its README.txt, in a folder KV36.

usage: zipped.py --zip kv36-VERSION-win32.zip --exe kv36.exe"""

import argparse
import sys
import zipfile


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--zip", required=True)
    parser.add_argument("--exe", required=True)
    args = parser.parse_args()
    with zipfile.ZipFile(args.zip) as archive:
        names = sorted(n for n in archive.namelist() if not n.endswith("/"))
        if names != ["KV36/README.txt", "KV36/kv36.exe"]:
            print(f"zipped: the zip holds {names}", file=sys.stderr)
            return 1
        with open(args.exe, "rb") as built:
            if archive.read("KV36/kv36.exe") != built.read():
                print("zipped: the zipped kv36.exe is not the one built", file=sys.stderr)
                return 1
    print("zipped: the zip holds the kv36.exe built")
    return 0


if __name__ == "__main__":
    sys.exit(main())

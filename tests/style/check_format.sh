#!/bin/sh
# Fails, naming the files, when a C++ source differs from what the committed .clang-format makes
# of it. Arguments: the clang-format program and the source tree.
set -u
clang_format=$1
cd "$2" || exit 2
unformatted=$(find src tests bench tools server \( -name '*.cpp' -o -name '*.h' \) -print |
    sort | while read -r file; do
        "$clang_format" --dry-run --Werror "$file" >/dev/null 2>&1 || echo "$file"
    done)
if [ -n "$unformatted" ]; then
    echo "not formatted by clang-format (run: clang-format -i FILE):"
    echo "$unformatted"
    exit 1
fi

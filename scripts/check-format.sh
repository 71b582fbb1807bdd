#!/usr/bin/env bash
# Fails when a tracked C++ file differs from what clang-format makes of it.
set -euo pipefail
cd "$(dirname "$0")/.."
format=$(command -v clang-format-14 || command -v clang-format)
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  mapfile -t files < <(git ls-files '*.cpp' '*.hpp')
else
  mapfile -t files < <(find cores engine platform app ui testing bench fuzz \
    \( -name '*.cpp' -o -name '*.hpp' \) -not -path '*/build/*' 2>/dev/null | sort)
fi
# Files listed but deleted in the work tree are not checked.
present=()
for f in "${files[@]}"; do [ -f "$f" ] && present+=("$f"); done
printf '%s\0' "${present[@]}" | xargs -0 -n 50 "$format" --dry-run -Werror
echo "format: ${#present[@]} files checked"

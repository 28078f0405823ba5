#!/usr/bin/env bash
# The layers of the code, read from its includes: the stage includes only itself; the toolkit
# (screens/common) only the stage and itself; a screen family only the stage, the toolkit and
# itself, never another family; the shell only the stage, the toolkit and itself. The program's
# level (app/) may include them all. Fails where it finds a file of the project that breaks a
# rule, and where it finds no family or no file to check.
# Usage: layout.sh SOURCE_DIR
set -euo pipefail
shopt -s nullglob
src=$(realpath "$1")
cd "$src"
fail=
files=0

# check FOLDER ALLOWED...: every project include of the sources under FOLDER names one of ALLOWED.
check() {
  local folder=$1 f inc ok allowed
  shift
  local found=0
  while IFS= read -r f; do
    found=1
    files=$((files + 1))
    while IFS= read -r inc; do
      ok=
      for allowed in "$@"; do
        [[ $inc == "$allowed"/* ]] && ok=1
      done
      [[ -n $ok ]] || { echo "FAIL: $f includes $inc (it may include: $*)"; fail=1; }
    done < <(sed -nE 's@^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"]((stage|screens|shell|app|tools|tests|bench|fuzz)/[^">]*)[">].*@\1@p' "$f")
  done < <(find "$folder" -type f \( -name '*.cpp' -o -name '*.h' \) 2>/dev/null | sort)
  [[ $found == 1 ]] || { echo "FAIL: $folder has no source to check"; fail=1; }
}

check stage stage
check screens/common stage screens/common
families=0
for dir in screens/*/; do
  family=${dir%/}
  [[ $family == screens/common ]] && continue
  families=$((families + 1))
  check "$family" stage screens/common "$family"
done
[[ $families -gt 0 ]] || { echo "FAIL: no screen family under screens/"; fail=1; }
# Sources beside the folders of screens/ belong to no layer.
for f in screens/*.cpp screens/*.h; do
  [[ -e $f ]] && { echo "FAIL: $f lies in screens/ itself, outside the toolkit and every family"; fail=1; }
done
check shell stage screens/common shell

echo "checked the includes of $files files: the stage, the toolkit, $families screen families and the shell"
[[ -z $fail ]]

#!/usr/bin/env bash
# Puts the page around a built game: build-page.sh SITE_DIR
# SITE_DIR already holds pelko.js, pelko.wasm and pelko.data. This copies the page, renders the
# icons from the game's own art and stamps the offline worker with this build's id and files.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
site="${1:?usage: build-page.sh SITE_DIR}"
mkdir -p "$site/icons"
cp "$here/index.html" "$here/page.js" "$here/page.css" "$here/manifest.webmanifest" "$site/"
svg="$here/../packaging/pelko.svg"
cp "$svg" "$site/icons/pelko.svg"

# Icons: the art as drawn, and a maskable one: the same art without its rounded tile, in the
# middle of a full square of the tile's colour (launchers cut their own shape from it).
maskable="$(mktemp --suffix=.svg)"
trap 'rm -f "$maskable"' EXIT
{
  echo '<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="128" height="128" viewBox="0 0 128 128">'
  echo '<rect width="128" height="128" fill="#4aa3df"/>'
  echo '<g transform="translate(12.8 9.6) scale(0.8)">'
  sed -e '1{/^<?xml/d}' -e 's/<svg[^>]*>//' -e 's#</svg>##' -e '/<rect x="4" y="4"/d' "$svg"
  echo '</g></svg>'
} >"$maskable"
render() {  # render SVG SIZE OUT
  local density=$((72 * $2 / 128))
  if [ "$1" -nt "$3" ] || [ "$0" -nt "$3" ] || [ ! -s "$3" ]; then
    convert -background none -density "$density" "$1" -resize "$2x$2" -depth 8 "PNG32:$3"
  fi
}
for size in 192 512; do
  render "$svg" "$size" "$site/icons/icon-$size.png"
  convert -background none -density $((72 * size / 128)) "$maskable" -resize "${size}x${size}" \
    -depth 8 "PNG32:$site/icons/maskable-$size.png"
done

# The worker caches exactly the files of this build, under a name made from their contents.
files=(index.html page.js page.css manifest.webmanifest pelko.js pelko.wasm pelko.data
       icons/pelko.svg icons/icon-192.png icons/icon-512.png icons/maskable-192.png icons/maskable-512.png)
present=()
for f in "${files[@]}"; do [ -f "$site/$f" ] && present+=("$f"); done
for f in pelko.js pelko.wasm; do
  [ -f "$site/$f" ] || echo "build-page.sh: warning: $site/$f is missing" >&2
done
build_id="$(cd "$site" && cat "${present[@]}" | sha256sum | cut -c1-16)"
list="'./'"
for f in "${present[@]}"; do list+=", '$f'"; done
sed -e "s/@BUILD@/$build_id/" -e "s#@FILES@#$list#" "$here/sw.js" >"$site/sw.js"
echo "$build_id" >"$site/build-id.txt"
echo "build-page.sh: page of build $build_id in $site"

#!/usr/bin/env bash
# Writes a PNG of every atlas of the content pack, scaled down: <build dir>/content/contact_sheet.png.
#   bash scripts/contact_sheet.sh [build dir]
exec bash "$(dirname "$0")/make_content.sh" "${1:-build}" contact_sheet

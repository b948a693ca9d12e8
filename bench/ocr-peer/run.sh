#!/usr/bin/env bash
# Installs the peer in this folder from the committed lock, without install
# scripts, and times it on the pages of bench_OcrPipeline.
#   bench/ocr-peer/run.sh <png folder> [rounds] [threads]
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")"
npm ci --ignore-scripts --no-audit --no-fund >/dev/null
node run.mjs "$@"

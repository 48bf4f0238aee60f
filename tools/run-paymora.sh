#!/usr/bin/env bash
# Installs what is missing, builds, creates the demo installation on first run and starts Paymora.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/setup.sh
if [ -x build/tools/paymora-demo ]; then
  build/tools/paymora-demo --if-missing
fi
exec build/app/Paymora

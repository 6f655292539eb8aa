#!/usr/bin/env bash
# Installs the Debian packages the build needs. Idempotent: when everything is
# present it only asks dpkg and returns.
set -euo pipefail
packages=(build-essential cmake pkg-config rapidjson-dev libcurl4-openssl-dev
          libgtest-dev libgmock-dev googletest libbenchmark-dev clang libclang-rt-14-dev)
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
echo "installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq >/dev/null
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null

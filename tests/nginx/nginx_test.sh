#!/usr/bin/env bash
# The game against Debian's nginx serving the published demo catalogue.
#   nginx_test.sh MIVO PUBLISH CATALOGUE WORK HERE
# MIVO and PUBLISH are the mivo and mivo-catalogue-publish programs, CATALOGUE the demo catalogue
# folder, WORK a folder this test owns (emptied first; everything the run writes stays in it),
# HERE the folder of this script and its scenario scripts.
#
# nginx runs as the calling user in the foreground (no master process, no daemon) with its own
# prefix, pid file, logs and temporary folders under WORK, on two free loopback ports: one plain
# http site and one https site whose certificate (for 127.0.0.1) the test makes with openssl.
# Three headless first launches then play against it:
#   1. http:                          the lists, the policy text and every icon arrive
#   2. https with --ca-file CERT:     the same, over verified TLS
#   3. https without the CA file:     verification fails, no request reaches nginx, the game plays on
# and a third site serves a small stand-in of the browser page beside the catalogue as
# docs/service.md shows it: the copies compressed at build time (gzip_static, and brotli_static
# when Debian's module is installed), a year of caching for files named by their contents,
# revalidation for the page's other files, no-store for the service's answers.
set -euo pipefail

if [[ $# -ne 5 ]]; then
  echo "usage: nginx_test.sh MIVO PUBLISH CATALOGUE WORK HERE" >&2
  exit 2
fi
mivo=$1 publish=$2 catalogue=$3 work=$4 here=$5

nginx_bin=$(command -v nginx || true)
[[ -z "$nginx_bin" && -x /usr/sbin/nginx ]] && nginx_bin=/usr/sbin/nginx
if [[ -z "$nginx_bin" ]]; then
  echo "SKIPPED: nginx is not installed (./scripts/deps installs the nginx-light package)"
  exit 0
fi
if ! command -v openssl > /dev/null; then
  echo "SKIPPED: the openssl program is not installed (./scripts/deps installs the openssl package)"
  exit 0
fi

failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

rm -rf "$work"
mkdir -p "$work"/{logs,tmp,tls}
nginx_pid=""
stop_nginx() {
  if [[ -n "$nginx_pid" ]]; then
    kill -TERM "$nginx_pid" 2> /dev/null || true
    wait "$nginx_pid" 2> /dev/null || true
    nginx_pid=""
  fi
}
trap stop_nginx EXIT

now_ms() { date +%s%3N; }
started=$(now_ms)

# ---- the certificate: self-signed, for the address the game is given ----
openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes -days 2 \
  -subj "/CN=127.0.0.1" -addext "subjectAltName=IP:127.0.0.1" \
  -keyout "$work/tls/key.pem" -out "$work/tls/cert.pem" 2> "$work/tls/openssl.log" || {
  cat "$work/tls/openssl.log" >&2
  echo "FAIL: openssl could not make the certificate" >&2
  exit 1
}

# ---- ports, publishing and nginx ----
port_is_free() { ! (exec 3<> "/dev/tcp/127.0.0.1/$1") 2> /dev/null; }
pick_port() {
  local p
  for _ in $(seq 50); do
    p=$((20000 + RANDOM % 40000))
    if port_is_free "$p"; then
      echo "$p"
      return
    fi
  done
  echo "no free loopback port found" >&2
  return 1
}

# The brotli static module of Debian (libnginx-mod-http-brotli-static), when installed.
brotli_module=/usr/lib/nginx/modules/ngx_http_brotli_static_module.so
have_brotli=0
[[ -f "$brotli_module" ]] && command -v brotli > /dev/null && have_brotli=1

write_config() {  # HTTP_PORT HTTPS_PORT PAGE_PORT
  local site_routes page_routes load_brotli="" brotli_on=""
  if [[ $have_brotli -eq 1 ]]; then
    load_brotli="load_module $brotli_module;"
    brotli_on="brotli_static on;"
  fi
  # The page's site (docs/service.md): the page's files beside the published catalogue.
  page_routes='
    gzip_static on;
    '"$brotli_on"'
    location ~ "^/[A-Za-z0-9_-]+\.[0-9a-f]{16}\.(js|wasm|data)$" {
      add_header Cache-Control "public, max-age=31536000, immutable";
      try_files $uri =404;
    }
    location = / {
      add_header Cache-Control "no-cache";
      try_files /mivo.html =404;
    }
    location ~ "^/(mivo\.html|sw\.js|mivo\.webmanifest|mivo-icon-[0-9]+\.png)$" {
      add_header Cache-Control "no-cache";
      try_files $uri =404;
    }'
  # The two routes that stand for the service's query-string requests (as docs/service.md shows).
  site_routes='
    location = /port/api/appList {
      if ($arg_type !~ "^[0-9]{1,3}$") { return 404; }
      default_type application/json;
      try_files /port/api/appList-$arg_type.json =404;
    }
    location = /port/api/protocal {
      if ($arg_p_type !~ "^[0-9]{1,3}$") { return 404; }
      default_type application/json;
      try_files /port/api/protocal-$arg_p_type.json =404;
    }
    location / {
      try_files $uri =404;
    }'
  cat > "$work/nginx.conf" << EOF
$load_brotli
daemon off;
master_process off;
worker_processes 1;
pid $work/nginx.pid;
error_log $work/logs/error.log info;
events { worker_connections 256; }
http {
  types { image/png png; image/jpeg jpg; application/json json; text/html html; text/javascript js;
          application/wasm wasm; application/manifest+json webmanifest; }
  default_type application/octet-stream;
  log_format mivo '\$request_uri \$status \$body_bytes_sent';
  client_body_temp_path $work/tmp/body;
  proxy_temp_path $work/tmp/proxy;
  fastcgi_temp_path $work/tmp/fastcgi;
  uwsgi_temp_path $work/tmp/uwsgi;
  scgi_temp_path $work/tmp/scgi;
  server {
    listen 127.0.0.1:$1;
    root $work/site-http;
    access_log $work/logs/http.access.log mivo;
$site_routes
  }
  server {
    listen 127.0.0.1:$2 ssl;
    root $work/site-https;
    access_log $work/logs/https.access.log mivo;
    ssl_certificate $work/tls/cert.pem;
    ssl_certificate_key $work/tls/key.pem;
$site_routes
  }
  server {
    listen 127.0.0.1:$3;
    root $work/site-page;
    access_log $work/logs/page.access.log mivo;
    add_header Cache-Control "no-store";
$page_routes
$site_routes
  }
}
EOF
}

# A stand-in of the built page: a page, a script named by its contents, a program, a manifest and
# the compressed copies, as finish-page.py writes them.
write_page() {  # FOLDER
  local dir=$1 script f
  printf '<!doctype html><title>Mivo</title><script src="mivo.0123456789abcdef.js"></script>\n' > "$dir/mivo.html"
  script="$dir/mivo.0123456789abcdef.js"
  for _ in $(seq 200); do echo "var Module = Module || {}; // the page's script, long enough to compress"; done > "$script"
  head -c 4096 /dev/zero > "$dir/mivo.fedcba9876543210.wasm"
  echo '{"name": "Mivo", "display": "standalone"}' > "$dir/mivo.webmanifest"
  for f in "$dir/mivo.html" "$script" "$dir/mivo.fedcba9876543210.wasm"; do
    gzip -9 -n -k "$f"
    if [[ $have_brotli -eq 1 ]]; then brotli -k -q 11 "$f"; fi
  done
}

accepts() { (exec 3<> "/dev/tcp/127.0.0.1/$1") 2> /dev/null; }

start_nginx() {
  local attempt wait
  for attempt in 1 2 3 4 5; do
    http_port=$(pick_port)
    https_port=$(pick_port)
    page_port=$(pick_port)
    [[ "$http_port" == "$https_port" || "$page_port" == "$http_port" || "$page_port" == "$https_port" ]] && continue
    http_url="http://127.0.0.1:$http_port"
    https_url="https://127.0.0.1:$https_port"
    page_url="http://127.0.0.1:$page_port"
    rm -rf "$work/site-http" "$work/site-https" "$work/site-page"
    "$publish" --base-url "$http_url" --out "$work/site-http" --data "$catalogue" > "$work/publish.log"
    "$publish" --base-url "$https_url" --out "$work/site-https" --data "$catalogue" >> "$work/publish.log"
    "$publish" --base-url "$page_url" --out "$work/site-page" --data "$catalogue" >> "$work/publish.log"
    write_page "$work/site-page"
    write_config "$http_port" "$https_port" "$page_port"
    "$nginx_bin" -p "$work" -c "$work/nginx.conf" -e "$work/logs/error.log" > "$work/logs/nginx.out" 2>&1 &
    nginx_pid=$!
    for wait in $(seq 200); do
      if ! kill -0 "$nginx_pid" 2> /dev/null; then
        wait "$nginx_pid" 2> /dev/null || true
        nginx_pid=""
        break
      fi
      if accepts "$http_port" && accepts "$https_port" && accepts "$page_port"; then
        echo "nginx $("$nginx_bin" -v 2>&1 | sed 's/.*nginx\///') serves $http_url, $https_url and $page_url (attempt $attempt)"
        return 0
      fi
      sleep 0.05
    done
    stop_nginx
    echo "nginx did not start on ports $http_port and $https_port:" >&2
    tail -n 5 "$work/logs/error.log" "$work/logs/nginx.out" >&2 || true
  done
  echo "FAIL: nginx could not be started (see $work/logs)" >&2
  exit 1
}
start_nginx
: > "$work/logs/http.access.log"
: > "$work/logs/https.access.log"

# ---- the game ----
# play NAME SCRIPT URL [OPTIONS]: a headless first launch; its output goes to WORK/NAME.log.
play() {
  local name=$1 script=$2 url=$3
  shift 3
  rm -rf "$work/$name"
  mkdir -p "$work/$name/data" "$work/$name/out"
  local t0 status=0
  t0=$(now_ms)
  "$mivo" --headless --data-dir "$work/$name/data" --out "$work/$name/out" --script "$here/$script" \
    --service-url "$url" "$@" > "$work/$name.log" 2>&1 || status=$?
  echo "$name: mivo exited with $status after $(($(now_ms) - t0)) ms"
  # Under the sanitizers, the leak checker's own thread-stopping tracer has been seen to crash at
  # exit ("Tracer caught signal 11"), after the whole script had passed: that is the tool failing,
  # not a leak report (those say "detected memory leaks" and still fail here).
  if [[ $status -ne 0 ]] && grep -q "LeakSanitizer has encountered a fatal error" "$work/$name.log" &&
    grep -q "^Tracer caught signal" "$work/$name.log" && grep -q "every expectation held" "$work/$name.log" &&
    ! grep -q "detected memory leaks" "$work/$name.log"; then
    echo "$name: the leak checker crashed at exit after the script passed (not a leak report); taken as passed"
    status=0
  fi
  if [[ $status -ne 0 ]]; then
    fail "$name: mivo exited with $status (log: $work/$name.log)"
    tail -n 20 "$work/$name.log" >&2
  fi
}

# Lines of an access log from line FROM on.
log_since() { tail -n "+$(($2 + 1))" "$1"; }

# expect_served NAME ACCESS_LOG FROM SITE BASE_URL: from line FROM of the access log on, the run
# fetched every list, the policy text and every icon the published lists name, each answered 200
# with the whole file, and nothing else was answered otherwise.
expect_served() {
  local name=$1 log=$2 from=$3 site=$4 base=$5
  local lines
  lines=$(log_since "$log" "$from")
  expect_line() {  # REQUEST FILE
    local size
    size=$(stat -c %s "$2")
    grep -qxF "$1 200 $size" <<< "$lines" || fail "$name: nginx never answered $1 with its $size bytes"
  }
  local t
  for t in 1 2 5; do
    expect_line "/port/api/appList?type=$t" "$site/port/api/appList-$t.json"
  done
  expect_line "/port/api/protocal?p_type=1" "$site/port/api/protocal-1.json"

  local icons=0 url path
  while IFS= read -r url; do
    [[ "$url" == "$base/"* ]] || {
      fail "$name: the published icon $url is not on $base"
      continue
    }
    path=${url#"$base"}
    expect_line "$path" "$site$(printf '%b' "${path//%/\\x}")"
    icons=$((icons + 1))
  done < <(grep -ohE '"app_image":"[^"]*"' "$site"/port/api/appList-*.json | sed 's/^"app_image":"//; s/"$//' | sort -u)
  [[ $icons -gt 0 ]] || fail "$name: the published lists name no icons"
  local other
  other=$(awk '$2 != 200' <<< "$lines")
  [[ -z "$other" ]] || fail "$name: nginx answered other than 200:"$'\n'"$other"
  echo "$name: $(grep -c . <<< "$lines") requests served, the three lists, the policy text and all $icons icons"
}

# forbid NAME TEXT FILE MESSAGE: FILE holds no line with TEXT (the first ones are shown if it does).
forbid() {
  if grep -qF "$2" "$3"; then
    grep -F "$2" "$3" | head -n 3 >&2 || true
    fail "$1: $4"
  fi
}

# expect_game_took_it NAME: the game's log shows every list decoded and no request or icon failing.
expect_game_took_it() {
  local name=$1 log="$work/$1.log" tag
  for tag in http_tuichu_app http_xin_app http_huobao_app; do
    grep -qF "AppList : $tag" "$log" || fail "$name: the game kept no app of the list $tag"
  done
  local exit_apps
  exit_apps=$(grep -c "http png success" "$log" || true)
  [[ $exit_apps -gt 0 ]] || fail "$name: no icon of the exit list arrived in the game"
  forbid "$name" "http fail" "$log" "requests failed in the game"
  forbid "$name" "cannot decode picture" "$log" "pictures did not decode"
}

# 1. http
from=$(wc -l < "$work/logs/http.access.log")
play http play.scn "$http_url"
expect_served http "$work/logs/http.access.log" "$from" "$work/site-http" "$http_url"
expect_game_took_it http
grep -qF "web service: $http_url (command line)" "$work/http.log" || fail "http: the game did not use $http_url"

# 2. https, the certificate trusted as the CA file
from=$(wc -l < "$work/logs/https.access.log")
play https play.scn "$https_url" --ca-file "$work/tls/cert.pem"
expect_served https "$work/logs/https.access.log" "$from" "$work/site-https" "$https_url"
expect_game_took_it https

# 3. https without it: the system's authorities do not know the certificate
from=$(wc -l < "$work/logs/https.access.log")
handshakes_from=$(grep -c "SSL_do_handshake() failed" "$work/logs/error.log" || true)
play unverified refused.scn "$https_url"
[[ -z "$(log_since "$work/logs/https.access.log" "$from")" ]] ||
  fail "unverified: requests reached nginx although the certificate could not be verified"
# One grep: with pipefail, a "grep -q" at the end of a pipe can stop its writer early (SIGPIPE).
grep -qiE "http fail.*certificate" "$work/unverified.log" ||
  fail "unverified: the game logged no certificate failure"
forbid unverified "AppList : http_" "$work/unverified.log" "the game kept apps of an unverified server"
refused=$(($(grep -c "SSL_do_handshake() failed" "$work/logs/error.log" || true) - handshakes_from))
[[ $refused -gt 0 ]] || fail "unverified: nginx saw no handshake refused by the game"
echo "unverified: the game refused $refused TLS handshakes and played on"

# 4. the page's site
# fetch PATH ACCEPT_ENCODING: "STATUS|CONTENT-ENCODING|CACHE-CONTROL|CONTENT-TYPE|SHA256" of the
# answer as sent (nothing decompressed).
fetch() {
  python3 - "$page_url$1" "$2" << 'PY'
import hashlib, sys, urllib.error, urllib.request
req = urllib.request.Request(sys.argv[1], headers={"Accept-Encoding": sys.argv[2]} if sys.argv[2] else {})
try:
    r = urllib.request.urlopen(req, timeout=10)
except urllib.error.HTTPError as e:
    r = e
body = r.read()
h = r.headers
print("|".join([str(r.status), h.get("Content-Encoding", ""), ",".join(h.get_all("Cache-Control") or []),
                h.get("Content-Type", ""), hashlib.sha256(body).hexdigest()]))
PY
}
sha() { sha256sum "$1" | cut -d' ' -f1; }
expect_page() {  # PATH ACCEPT STATUS CODING CACHE TYPE FILE
  local want="$3|$4|$5|$6|$(sha "$7")" got
  got=$(fetch "$1" "$2")
  [[ "$got" == "$want" ]] || fail "page: $1 accepting '$2': got $got, expected $want"
}
site=$work/site-page
js=/mivo.0123456789abcdef.js wasm=/mivo.fedcba9876543210.wasm
kept="public, max-age=31536000, immutable"
expect_page "$js" "gzip, deflate" 200 gzip "$kept" text/javascript "$site$js.gz"
expect_page "$js" "" 200 "" "$kept" text/javascript "$site$js"
expect_page "$wasm" "gzip" 200 gzip "$kept" application/wasm "$site$wasm.gz"
expect_page / "gzip" 200 gzip no-cache text/html "$site/mivo.html.gz"
expect_page /mivo.webmanifest "gzip, br" 200 "" no-cache application/manifest+json "$site/mivo.webmanifest"
expect_page "/port/api/appList?type=1" "" 200 "" no-store application/json "$site/port/api/appList-1.json"
if [[ $have_brotli -eq 1 ]]; then
  expect_page "$js" "gzip, deflate, br" 200 br "$kept" text/javascript "$site$js.br"
  expect_page "$wasm" "br" 200 br "$kept" application/wasm "$site$wasm.br"
  expect_page / "gzip, deflate, br" 200 br no-cache text/html "$site/mivo.html.br"
  echo "page: the gzip and brotli copies, caching and types as documented"
else
  echo "page: the gzip copies, caching and types as documented (brotli not checked: install libnginx-mod-http-brotli-static and brotli)"
fi

stop_nginx
echo "nginx test: $(($(now_ms) - started)) ms"
if [[ $failures -gt 0 ]]; then
  echo "$failures checks failed; the run's files are in $work" >&2
  exit 1
fi
echo "every check held"

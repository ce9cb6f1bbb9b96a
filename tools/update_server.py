#!/usr/bin/env python3
"""A local stand-in for the maker's version-information page.

Serves, on 127.0.0.1 only, a page that names a latest version, the version
an update starts from and a download address, for every GET. Start it, then
point a run of the program at it:

    tools/update_server.py --latest 11.5.6 &
    QM_UPDATE_HOST=http://127.0.0.1:8765 build/quillmark

With --port 0 a free port is taken; the first line printed is the address
to put into QM_UPDATE_HOST. Stop it with Ctrl+C.
"""

import argparse
import html
import http.server
import sys


def page(latest, update_from, url):
    def element(tag, value):
        return "" if value is None else f"<{tag}>{html.escape(value)}</{tag}>"

    return (
        "<html><head><title>Quillmark</title></head>\n<body>\n"
        + element("hlqlatest", latest)
        + "\n"
        + element("hlqupdatefrom", update_from)
        + "\n"
        + element("url", url)
        + "\n</body></html>\n"
    ).encode("utf-8")


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--port", type=int, default=8765, help="port on 127.0.0.1 (0: any free one)")
    parser.add_argument("--latest", default="11.5.6", help="the latest version (empty: element left out)")
    parser.add_argument("--update-from", default="11.0.0", help="the version an update starts from")
    parser.add_argument("--url", default="https://www.quillmark.de/download/", help="the download address")
    args = parser.parse_args()

    body = page(args.latest or None, args.update_from or None, args.url or None)

    class Handler(http.server.BaseHTTPRequestHandler):
        def do_GET(self):
            self.send_response(200)
            self.send_header("Content-Type", "text/html; charset=utf-8")
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            self.wfile.write(body)

        def log_message(self, format, *log_args):
            sys.stderr.write("update server: " + (format % log_args) + "\n")

    server = http.server.HTTPServer(("127.0.0.1", args.port), Handler)
    print(f"http://127.0.0.1:{server.server_address[1]}", flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    finally:
        server.server_close()


if __name__ == "__main__":
    main()

#!/usr/bin/python3
"""Parses a standings page strictly enough to catch broken markup: every
non-void element closed in order. Prints one line per row of the standings
table, in the order of the document: the contestant's name and total,
separated by a tab (the columns found by their sort keys, whatever the
page's language). The same reads the DOM that chromium --dump-dom
prints after the sort script ran. Exit code 1 with
the reason when the page does not parse."""
import sys
from html.parser import HTMLParser

VOID = {"meta", "br", "img", "hr", "link", "input", "col", "wbr"}


class Page(HTMLParser):
    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.stack = []
        self.rows = []
        self.in_standings = False
        self.row = None
        self.cell = None
        self.keys = []

    def handle_starttag(self, tag, attrs):
        if tag not in VOID:
            self.stack.append(tag)
        if tag == "table" and ("id", "standings") in attrs:
            self.in_standings = True
        if self.in_standings and tag == "tr":
            self.row = []
        if self.row is not None and tag in ("td", "th"):
            self.cell = ""
            if tag == "th":
                self.keys.append(dict(attrs).get("data-sort"))

    def handle_endtag(self, tag):
        if tag in VOID:
            return
        if not self.stack or self.stack[-1] != tag:
            raise SystemExit(f"html_table: </{tag}> closes {self.stack[-1:] or 'nothing'}")
        self.stack.pop()
        if tag in ("td", "th") and self.row is not None:
            self.row.append(self.cell)
            self.cell = None
        elif tag == "tr" and self.row is not None:
            self.rows.append(self.row)
            self.row = None
        elif tag == "table" and self.in_standings:
            self.in_standings = False

    def handle_data(self, data):
        if self.cell is not None:
            self.cell += data


page = Page()
with open(sys.argv[1], encoding="utf-8") as f:
    page.feed(f.read())
page.close()
if page.stack:
    raise SystemExit(f"html_table: unclosed {page.stack}")
head, *body = page.rows
name, total = page.keys.index("name"), page.keys.index("total")
for row in body:
    print(f"{row[name]}\t{row[total]}")

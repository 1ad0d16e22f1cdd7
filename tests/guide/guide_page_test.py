#!/usr/bin/env python3
"""The guide's HTML page checked in a real browser (headless Chromium) against
its Markdown source: every in-page link leads to a heading, every code block
is a block holding its lines, nested lists are nested, and no source line
break between two Japanese characters shows as a space.

usage: guide_page_test.py GUIDE.md PAGE.html
       guide_page_test.py --render RENDER_SCRIPT GUIDE.md
         (renders GUIDE.md with RENDER_SCRIPT first, as the packages do)

Exits 77 (skipped) when no Chromium is installed, saying so, unless
TELLWICK_BROWSER_REQUIRED or TELLWICK_PACKAGES_REQUIRED is set: then that
is a failure."""
import html
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile

JAPANESE = "[\u3000-\u30ff\u3400-\u4dbf\u4e00-\u9fff\uf900-\ufaff\uff00-\uffef]"

# Run inside the page once it is laid out: what a reader meets.
PROBE = r"""
<script>
window.addEventListener("load", () => {
  const report = {links: [], blocks: [], inlineCodeWithBreaks: [], nested: [], text: document.body.innerText};
  for (const a of document.querySelectorAll('a[href^="#"]')) {
    const id = decodeURIComponent(a.getAttribute("href").slice(1));
    const target = document.getElementById(id);
    report.links.push({href: id, found: !!target && /^H[1-6]$/.test(target.tagName)});
  }
  for (const pre of document.querySelectorAll("pre")) {
    report.blocks.push({display: getComputedStyle(pre).display, text: pre.innerText});
  }
  for (const code of document.querySelectorAll("code")) {
    if (!code.closest("pre") && code.textContent.includes("\n")) report.inlineCodeWithBreaks.push(code.textContent);
  }
  for (const li of document.querySelectorAll("li")) {
    if (!li.querySelector(":scope > ul, :scope > ol")) continue;
    const own = li.cloneNode(true);
    for (const list of own.querySelectorAll(":scope > ul, :scope > ol")) list.remove();
    report.nested.push(own.textContent);
  }
  const out = document.createElement("textarea");
  out.id = "tellwick-probe";
  out.textContent = JSON.stringify(report);
  document.body.appendChild(out);
});
</script>
"""


def find_browser():
    for name in (os.environ.get("TELLWICK_CHROMIUM"), "chromium", "chromium-browser", "google-chrome"):
        if name and shutil.which(name):
            return shutil.which(name)
    return None


def read_in_browser(browser, page, work):
    probed = os.path.join(work, "probed.html")
    with open(page, encoding="utf-8") as f:
        text = f.read()
    if "</body>" not in text:
        raise SystemExit("FAILED: %s has no </body>" % page)
    with open(probed, "w", encoding="utf-8") as f:
        f.write(text.replace("</body>", PROBE + "</body>", 1))
    done = subprocess.run([browser, "--headless", "--no-sandbox", "--disable-gpu", "--disable-dev-shm-usage",
                           "--user-data-dir=" + os.path.join(work, "profile"), "--virtual-time-budget=5000",
                           "--dump-dom", "file://" + probed],
                          stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=120)
    dom = done.stdout.decode("utf-8", "replace")
    found = re.search(r'<textarea id="tellwick-probe">(.*?)</textarea>', dom, re.S)
    if not found:
        raise SystemExit("FAILED: the browser gave no report (status %d): %s"
                         % (done.returncode, done.stderr.decode("utf-8", "replace")[-2000:]))
    return json.loads(html.unescape(found.group(1)))


LIST_ITEM = re.compile(r"^( *)(?:[-*+]|\d+\.) +(.*)$")
FENCE = re.compile(r"^( *)(```+|~~~+)")


def source_facts(markdown_text):
    """From the Markdown: its in-page links, its fenced code blocks (their
    lines, without the fence's indentation), the list items that hold a
    nested list, and the lines outside code blocks."""
    lines = markdown_text.split("\n")
    links = re.findall(r"\]\(#([^)]+)\)", markdown_text)
    blocks, prose, items = [], [], []
    i = 0
    while i < len(lines):
        fence = FENCE.match(lines[i])
        if fence:
            indent, mark = len(fence.group(1)), fence.group(2)
            body = []
            i += 1
            while i < len(lines) and not lines[i].strip().startswith(mark):
                body.append(lines[i][indent:] if lines[i][:indent].strip() == "" else lines[i])
                i += 1
            blocks.append("\n".join(body))
        else:
            prose.append(lines[i])
            item = LIST_ITEM.match(lines[i])
            if item:
                items.append((len(item.group(1)), item.group(2), len(prose) - 1))
        i += 1
    parents = []
    for n, (indent, text, _) in enumerate(items):
        if n + 1 < len(items) and items[n + 1][0] > indent:
            parents.append(text)
    return links, blocks, parents, prose


def plain(markdown_inline):
    """A line of Markdown as it reads: no emphasis marks, code spans or link targets."""
    text = re.sub(r"\[([^\]]*)\]\([^)]*\)", r"\1", markdown_inline)
    return re.sub(r"[*`]", "", text)


def check(markdown_text, report):
    failures = []
    links, blocks, parents, prose = source_facts(markdown_text)

    dead = [link["href"] for link in report["links"] if not link["found"]]
    if dead:
        failures.append("in-page links that lead to no heading: %s" % dead)
    if len(report["links"]) != len(links):
        failures.append("the source has %d in-page links, the page %d" % (len(links), len(report["links"])))

    shown = [block for block in report["blocks"]]
    for block in shown:
        if block["display"] != "block":
            failures.append("a code block is shown as %s: %r" % (block["display"], block["text"][:60]))
    shown_texts = [block["text"].rstrip("\n") for block in shown]
    for block in blocks:
        if block.rstrip("\n") not in shown_texts:
            failures.append("no code block of the page holds, line by line:\n%s" % block)
    if report["inlineCodeWithBreaks"]:
        failures.append("code shown inline across lines: %s" % report["inlineCodeWithBreaks"])

    nested = [re.sub(r"\s+", " ", text).strip() for text in report["nested"]]
    for parent in parents:
        start = plain(parent).strip()[:8]
        if not any(text.startswith(start) for text in nested):
            failures.append("the items under %r are not a list nested in it" % plain(parent))

    # Spaces written on one line of the text, or inside a code block, are meant.
    one_line = "\n".join([plain(line) for line in prose] + blocks)
    for match in re.finditer("(%s) (%s)" % (JAPANESE, JAPANESE), report["text"]):
        if match.group(0) not in one_line:
            context = report["text"][max(0, match.start() - 15):match.end() + 15].replace("\n", " ")
            failures.append("a space the source does not have between two Japanese characters: %s" % context)
    return failures


def main():
    args = sys.argv[1:]
    work = tempfile.mkdtemp(prefix="guide-page-")
    try:
        if args[:1] == ["--render"]:
            render_script, source = args[1], args[2]
            page = os.path.join(work, "guide-ja.html")
            subprocess.run(["/usr/bin/python3", render_script, source, page], check=True)
        else:
            source, page = args[0], args[1]
        browser = find_browser()
        if browser is None:
            reason = "no Chromium installed (Debian: apt-get install chromium; scripts/install-deps.sh installs it)"
            if os.environ.get("TELLWICK_BROWSER_REQUIRED") or os.environ.get("TELLWICK_PACKAGES_REQUIRED"):
                print("FAILED: " + reason)
                return 1
            print("SKIPPED: " + reason)
            return 77
        with open(source, encoding="utf-8") as f:
            markdown_text = f.read()
        report = read_in_browser(browser, page, work)
        failures = check(markdown_text, report)
        for failure in failures:
            print("FAILED: " + failure)
        if failures:
            return 1
        print("%s reads in %s as %s means it: %d links, %d code blocks"
              % (os.path.basename(page), os.path.basename(browser), os.path.basename(source),
                 len(report["links"]), len(report["blocks"])))
        return 0
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())

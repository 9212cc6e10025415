#!/usr/bin/env python3
"""Writes the batch files of a unity build: each batch is one translation unit
that includes several source files of one folder, so the compiler loads the
precompiled header and instantiates the headers' templates once per batch
instead of once per file.

Usage: unity_batches.py OUT_DIR NAME ROOT BATCH_SIZE [--include=DIR]... FILE...

The batch files go to OUT_DIR/NAME/ (one folder per target; others there are
removed).
DIR: a further folder the files' quoted includes are looked up in (after the
including file's own folder and ROOT). FILE paths are absolute and under ROOT; a batch includes them by their path
relative to ROOT, so the batch files read the same in every checkout (the
compiler cache then hits across checkouts). Prints the batch files, one per
line, then the files left to compile alone, each line "batch PATH" or
"alone PATH". A batch file is rewritten only when its text changes.

Two files share a batch only when they declare no name in common at file
scope: names in anonymous namespaces, static functions, file-scope types,
aliases and constants would otherwise collide, or worse, overload one another
without a word. A file that defines a macro compiles alone. Files with
file-scope `using namespace` directives share a batch only with files that have
the same ones, and their batch file includes all their headers first, so every
header is read before any directive, as when each file compiles alone.
"""
import json
import os
import re
import sys

IDENT = r'[A-Za-z_]\w*'
KEYWORDS = {'return', 'if', 'for', 'while', 'switch', 'sizeof', 'static_assert', 'decltype', 'alignof',
            'noexcept', 'operator'}


def strip_comments_and_strings(text):
    text = re.sub(r'/\*.*?\*/', ' ', text, flags=re.S)
    text = re.sub(r'//[^\n]*', '', text)
    text = re.sub(r'R"(\w*)\(.*?\)\1"', '""', text, flags=re.S)
    text = re.sub(r'"(?:\\.|[^"\\\n])*"', '""', text)
    text = re.sub(r"'(?:\\.|[^'\\\n])*'", "''", text)
    return text


BREAKS = re.compile(r'[#{};]')


def file_scope_statements(text):
    """Statements and block heads whose enclosing scopes are all namespaces."""
    scopes = []
    out = []
    start = 0
    i = 0
    n = len(text)
    while True:
        # Only these characters end a statement or change the scope.
        m = BREAKS.search(text, i)
        if m is None:
            break
        i = m.start()
        c = text[i]
        if c == '#':
            # A preprocessor line (with continuations) is not part of a statement.
            j = i
            while True:
                j = text.find('\n', j)
                if j < 0:
                    j = n
                    break
                if text[j - 1] != '\\':
                    break
                j += 1
            i = j + 1
            start = i
            continue
        if c == '{':
            head = text[start:i]
            is_namespace = re.search(r'\bnamespace\b[^;{}()]*$', head) or re.search(r'\bextern\s*""\s*$', head)
            if all(scopes):
                out.append(head)
            scopes.append(bool(is_namespace))
            start = i + 1
        elif c == '}':
            if scopes:
                scopes.pop()
            start = i + 1
        elif c == ';':
            if all(scopes):
                out.append(text[start:i])
            start = i + 1
        i += 1
    return out


def declared_names(path):
    with open(path, encoding='utf-8', errors='replace') as f:
        text = strip_comments_and_strings(f.read())
    names = set()
    for m in re.finditer(r'^\s*#\s*define\s+(' + IDENT + ')', text, re.M):
        names.add('#define ' + m.group(1))
    for statement in file_scope_statements(text):
        s = ' '.join(statement.split())
        if not s:
            continue
        s = re.sub(r'^(?:template\s*<[^;{}]*?>\s*)+', '', s)
        m = re.match(r'using\s+namespace\s+([\w:]+)', s)
        if m:
            names.add('using namespace ' + m.group(1))
            continue
        if s.startswith('namespace') or s.startswith('extern ""'):
            continue
        m = re.match(r'using\s+(' + IDENT + r')\s*=', s)
        if m:
            names.add(m.group(1))
            continue
        m = re.match(r'using\s+[\w:]*::(' + IDENT + r')$', s)
        if m:
            names.add(m.group(1))
            continue
        if s.startswith('typedef'):
            m = re.search(r'(' + IDENT + r')\s*(?:\[[^\]]*\])?$', s)
            if m:
                names.add(m.group(1))
            continue
        m = re.match(r'(?:(?:static|inline|constexpr|const|extern|typedef)\s+)*'
                     r'(?:struct|class|union|enum(?:\s+(?:class|struct))?)\s+(' + IDENT + r')\b', s)
        if m and '(' not in s.split(m.group(1), 1)[0]:
            names.add(m.group(1))
            continue
        tokens = re.sub(r'<[^<>]*>', '', s.split('(', 1)[0]).split()
        if '(' in s and tokens and '::' in tokens[-1]:
            continue  # a member or a qualified definition: declared in a header
        m = re.search(r'(' + IDENT + r')\s*\(', s)
        if m and m.group(1) not in KEYWORDS and '=' not in s[:m.start()]:
            # An upper-case name called at file scope is a macro (a test case,
            # a registration): what it declares is named by its arguments.
            if not re.fullmatch(r'[A-Z][A-Z0-9_]*', m.group(1)):
                names.add(m.group(1))
            continue
        # Variables, one or several declarators: `constexpr int a = 1, b = 2`.
        for part in split_top_level(s, ','):
            m = re.search(r'(' + IDENT + r')\s*(?:\[[^\]]*\]\s*)*(?:=|\{|$)', part.strip())
            if m and m.group(1) not in KEYWORDS:
                names.add(m.group(1))
    return names


def split_top_level(text, separator):
    parts, depth, start = [], 0, 0
    for i, c in enumerate(text):
        if c in '([{<':
            depth += 1
        elif c in ')]}>':
            depth = max(0, depth - 1)
        elif c == separator and depth == 0:
            parts.append(text[start:i])
            start = i + 1
    parts.append(text[start:])
    return parts


def include_lines(path, search):
    """The file's #include lines as a batch file writes them (project headers by
    their path under the search folder that holds them), or None when one is
    conditional (after an #if) and cannot be read ahead of the file."""
    with open(path, encoding='utf-8', errors='replace') as f:
        text = strip_comments_and_strings_keep_includes(f.read())
    lines = []
    conditional = False
    for line in text.splitlines():
        stripped = line.strip()
        if re.match(r'#\s*if', stripped):
            conditional = True
        m = re.match(r'#\s*include\s*([<"])([^>"]+)[>"]', stripped)
        if not m:
            continue
        if conditional:
            return None
        if m.group(1) == '<':
            lines.append('#include <%s>' % m.group(2))
            continue
        for folder in [os.path.dirname(path)] + search:
            candidate = os.path.normpath(os.path.join(folder, m.group(2)))
            if os.path.isfile(candidate):
                base = next((d for d in search if candidate.startswith(d + os.sep)), None)
                if base is None:
                    return None
                lines.append('#include "%s"' % os.path.relpath(candidate, base).replace(os.sep, '/'))
                break
        else:
            return None
    return lines


def strip_comments_and_strings_keep_includes(text):
    text = re.sub(r'/\*.*?\*/', ' ', text, flags=re.S)
    return re.sub(r'//[^\n]*', '', text)


INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.M)
# What each header declares, kept between runs (every target's call reads the
# same headers) in OUT_DIR/names-cache.json, keyed by path, size and time.
_header_names = {}
_cache = {}


def load_cache(path):
    global _cache
    try:
        with open(path, encoding='utf-8') as f:
            _cache = json.load(f)
    except (OSError, ValueError):
        _cache = {}


def save_cache(path):
    tmp = path + '.tmp'
    with open(tmp, 'w', encoding='utf-8') as f:
        json.dump(_cache, f)
    os.replace(tmp, path)


def cached_names(path):
    st = os.stat(path)
    stamp = [st.st_size, st.st_mtime_ns]
    entry = _cache.get(path)
    if entry and entry[0] == stamp:
        return set(entry[1])
    names = declared_names(path)
    _cache[path] = [stamp, sorted(names)]
    return names


_direct_includes = {}


def direct_includes(path, search):
    """The project files `path` includes itself, found as the compiler finds them."""
    if path not in _direct_includes:
        with open(path, encoding='utf-8', errors='replace') as f:
            text = f.read()
        found = []
        for name in INCLUDE.findall(text):
            for folder in [os.path.dirname(path)] + search:
                candidate = os.path.normpath(os.path.join(folder, name))
                if os.path.isfile(candidate):
                    found.append(candidate)
                    break
        _direct_includes[path] = found
    return _direct_includes[path]


def included_headers(path, search, seen):
    """The project headers `path` includes, directly or through others."""
    for header in direct_includes(path, search):
        if header not in seen:
            seen.add(header)
            included_headers(header, search, seen)
    return seen


def names_seen(path, search):
    """(own, headers): the names a file declares for itself at file scope, and
    the names of the project headers it includes. A name of both is the file's
    definition of something its header declares, shared by design."""
    headers = set()
    for header in included_headers(path, search, set()):
        if header not in _header_names:
            _header_names[header] = cached_names(header)
        headers |= _header_names[header]
    own = declared_names(path) - headers
    return own, headers


def batches_of(files, size, search):
    """Files in order, packed first-fit into batches of one folder each. A file
    joins a batch when none of its own names is declared there (by a file or a
    header it includes) and none of the batch's own names is in its headers."""
    result = []
    open_batches = []
    folder = None
    for path in files:
        here = os.path.dirname(path)
        if here != folder:
            open_batches = []
            folder = here
        own, headers = names_seen(path, search)
        alone = any(n.startswith('#define') for n in own)
        directives = frozenset(n for n in own if n.startswith('using namespace'))
        own -= directives
        if directives and include_lines(path, search) is None:
            alone = True
        if alone:
            result.append({'files': [path], 'closed': True})
            continue
        target = None
        for batch in open_batches:
            if batch['closed'] or len(batch['files']) >= size:
                continue
            if batch['directives'] != directives:
                continue
            if own & (batch['own'] | batch['headers']) or headers & batch['own']:
                continue
            target = batch
            break
        if target is None:
            target = {'files': [], 'own': set(), 'headers': set(), 'closed': False, 'directives': directives}
            open_batches.append(target)
            result.append(target)
        target['files'].append(path)
        target['own'] |= own
        target['headers'] |= headers
    return [(b['files'], bool(b.get('directives'))) for b in result]


def write_if_changed(path, text):
    try:
        with open(path, encoding='utf-8') as f:
            if f.read() == text:
                return
    except OSError:
        pass
    tmp = path + '.tmp'
    with open(tmp, 'w', encoding='utf-8') as f:
        f.write(text)
    os.replace(tmp, path)


def main(argv):
    if len(argv) < 5:
        sys.stderr.write(__doc__)
        return 2
    out_dir, prefix, root, size = argv[1], argv[2], os.path.abspath(argv[3]), int(argv[4])
    extra = [a[len('--include='):] for a in argv[5:] if a.startswith('--include=')]
    files = [os.path.abspath(f) for f in argv[5:] if not f.startswith('--include=')]
    out_dir = os.path.join(out_dir, prefix)
    os.makedirs(out_dir, exist_ok=True)
    counts = {}
    wanted = set()
    search = [root] + [os.path.abspath(d) for d in extra]
    cache_path = os.path.join(os.path.dirname(out_dir), 'names-cache.json')
    load_cache(cache_path)
    for batch, directives in batches_of(files, max(1, size), search):
        if len(batch) == 1:
            print('alone ' + batch[0])
            continue
        folder = os.path.relpath(os.path.dirname(batch[0]), root).replace(os.sep, '_').replace('.', 'top')
        counts[folder] = counts.get(folder, 0) + 1
        name = '%s_%d.cpp' % (folder, counts[folder])
        lines = ['// Written by tools/unity_batches.py: one translation unit of several files.\n']
        if directives:
            # Every header is read before the first file's directives, as when
            # each file compiles alone.
            seen = []
            for f in batch:
                for line in include_lines(f, search):
                    if line not in seen:
                        seen.append(line)
            lines += [line + '\n' for line in seen]
        lines += ['#include "%s"\n' % os.path.relpath(f, root).replace(os.sep, '/') for f in batch]
        path = os.path.join(out_dir, name)
        write_if_changed(path, ''.join(lines))
        wanted.add(name)
        print('batch ' + path)
    save_cache(cache_path)
    for stale in os.listdir(out_dir):
        if stale.endswith('.cpp') and stale not in wanted:
            os.remove(os.path.join(out_dir, stale))
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))

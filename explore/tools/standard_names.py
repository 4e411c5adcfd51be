#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Reads clang's -ast-dump=json of a translation unit from stdin and prints the
names declared directly in namespace std (including its inline namespaces such
as __cxx11, and extern "C++" blocks inside it), sorted, one per line, without
names that begin with an underscore. With --kinds, prints name<TAB>kinds.
With --namespaces, prints the nested non-inline namespaces' names instead."""
import json, re, sys, collections
tu = json.load(sys.stdin)
# Every node's kind by id, to tell a member of a class defined outside it (its
# semantic context is the class) from a member of the namespace.
kind_of = {}
def index(node):
    if isinstance(node, dict):
        if 'id' in node and 'kind' in node:
            kind_of[node['id']] = node['kind']
        for v in node.get('inner') or []:
            index(v)
index(tu)
names = collections.defaultdict(set)
namespaces = set()
def collect(inner):
    for d in inner or []:
        k = d.get('kind')
        if k == 'NamespaceDecl':
            if d.get('isInline'):
                collect(d.get('inner'))
            else:
                namespaces.add(d.get('name', ''))
            continue
        if k == 'LinkageSpecDecl':
            collect(d.get('inner'))
            continue
        if k.endswith('Attr') or k in ('CXXMethodDecl', 'CXXConstructorDecl',
                                       'CXXDestructorDecl', 'CXXConversionDecl'):
            continue
        parent = d.get('parentDeclContextId')
        if parent is not None and kind_of.get(parent) != 'NamespaceDecl':
            continue
        if k in ('UsingDirectiveDecl', 'StaticAssertDecl', 'EmptyDecl',
                 'ClassTemplateSpecializationDecl', 'ClassTemplatePartialSpecializationDecl',
                 'VarTemplateSpecializationDecl', 'VarTemplatePartialSpecializationDecl',
                 'UsingShadowDecl'):
            continue
        n = d.get('name')
        if k == 'UsingDecl' and n:
            n = n.split('::')[-1]
        if k == 'EnumDecl' and not d.get('scopedEnumTag'):
            for e in d.get('inner') or []:
                if e.get('kind') == 'EnumConstantDecl':
                    names[e['name']].add('EnumConstantDecl')
        if n:
            names[n].add(k)
        elif k not in ('EnumDecl', 'CXXRecordDecl'):
            print('unnamed', k, file=sys.stderr)
def top(inner):
    for d in inner or []:
        if d.get('kind') == 'NamespaceDecl' and d.get('name') == 'std':
            collect(d.get('inner'))
        elif d.get('kind') == 'LinkageSpecDecl':
            top(d.get('inner'))
top(tu.get('inner'))
if '--namespaces' in sys.argv:
    for n in sorted(x for x in namespaces if x and not x.startswith('_')):
        print(n)
else:
    # Only identifiers: operator functions are not names a script can declare.
    identifier = re.compile(r'[A-Za-z][A-Za-z0-9_]*')
    for n in sorted(x for x in names if identifier.fullmatch(x)):
        print(n + ('\t' + ','.join(sorted(names[n])) if '--kinds' in sys.argv else ''))

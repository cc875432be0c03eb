#!/usr/bin/env python3
"""Writes each fuzz target's seeds into OUT/<target>/: real inputs from the sample catalogue,
the committed particle effects, the built textures and (when present) the real editor exports,
each small enough for libFuzzer's -max_len, and small item packages of the layouts an archive
may have, so that the unpacker's fuzzing starts from archives that open."""
import argparse
import glob
import io
import os
import shutil
import zipfile

MAX_SEED = 256 * 1024


def put(folder, name, data):
    if len(data) > MAX_SEED:
        return
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), 'wb') as out:
        out.write(data)


def archive(entries, compression=zipfile.ZIP_DEFLATED):
    buffer = io.BytesIO()
    with zipfile.ZipFile(buffer, 'w', compression) as zipped:
        for name, data in entries:
            if name.endswith('/'):
                zipped.writestr(zipfile.ZipInfo(name), b'')
            else:
                zipped.writestr(name, data)
    return buffer.getvalue()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('--catalogue', required=True)
    parser.add_argument('--particles', required=True)
    parser.add_argument('--textures', required=True)
    parser.add_argument('--fixtures', default='')
    parser.add_argument('--out', required=True)
    options = parser.parse_args()
    shutil.rmtree(options.out, ignore_errors=True)

    def seeds(target):
        return os.path.join(options.out, target)

    packages = sorted(glob.glob(os.path.join(options.catalogue, 'packages', '1x', '*.zip')))
    for package in packages:
        item = os.path.splitext(os.path.basename(package))[0]
        with zipfile.ZipFile(package) as zipped:
            names = zipped.namelist()
            put(seeds('engine_skeleton_fuzz'), item + '_ske.json', zipped.read('3'))
            put(seeds('engine_atlas_fuzz'), item + '_tex.json', zipped.read('4'))
            for sound in (n for n in names if n.endswith('.mp3')):
                put(seeds('engine_mp3_fuzz'), sound, zipped.read(sound))
            # The item's own layout with its small files, the narration cut short.
            small = [(n, zipped.read(n)[:4096]) for n in names]
            put(seeds('package_unpacker_fuzz'), item + '.zip', archive(small))
    with open(os.path.join(options.catalogue, 'catalogue.json'), 'rb') as answer:
        put(seeds('api_answers_fuzz'), 'catalogue.json', answer.read())
    put(seeds('api_answers_fuzz'), 'empty_object.json', b'{}')

    five = [(str(i), bytes(range(i * 40))) for i in range(1, 6)]
    put(seeds('package_unpacker_fuzz'), 'five_files.zip', archive(five))
    put(seeds('package_unpacker_fuzz'), 'stored.zip', archive(five, zipfile.ZIP_STORED))
    put(seeds('package_unpacker_fuzz'), 'folders.zip',
        archive([('a/', b''), ('a/b', b'inside'), ('c/d/e', b'deep')]))

    for effect in glob.glob(os.path.join(options.particles, '*.pex')):
        with open(effect, 'rb') as data:
            put(seeds('engine_particles_fuzz'), os.path.basename(effect), data.read())
    for atlas in glob.glob(os.path.join(options.textures, '*.xml')):
        with open(atlas, 'rb') as data:
            put(seeds('engine_atlas_fuzz'), os.path.basename(atlas), data.read())
    if options.fixtures:
        for pattern, target in (('*/*_ske.json', 'engine_skeleton_fuzz'),
                                ('*/*_tex.json', 'engine_atlas_fuzz')):
            for path in glob.glob(os.path.join(options.fixtures, 'dragonbones', pattern)):
                with open(path, 'rb') as data:
                    put(seeds(target), os.path.basename(path), data.read())


if __name__ == '__main__':
    main()

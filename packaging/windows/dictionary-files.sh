# The dictionary's sources the Windows installer and the zip ship, as data/ of the source tree holds them, by their
# paths under dictionary/: sourced by build-installer.sh and by the installer's test, with data_dir set to data/.
# Sets dictionary_folders (parents before their subfolders) and dictionary_files.
dictionary_folders=(untdid-d01b untdid-d01b/EDMD untdid-d96a untdid-d96a/TRMD edifact x12 x12/licenses x12/pyx12)
dictionary_files=(untdid-d01b/EDSD.01B untdid-d01b/EDCD.01B untdid-d01b/EDED.01B untdid-d01b/UNCL.01B
    untdid-d01b/LICENAGR.TXT edifact/service-segments.tsv x12/segments.tsv x12/segment_elements.tsv
    x12/composites.tsv x12/element_names.tsv x12/codes.tsv x12/licenses/Apache-2.0.txt x12/licenses/oboe-LICENSE
    x12/licenses/pyx12-LICENSE.txt x12/licenses/stupidedi-LICENSE edifact/service-structure.tsv)
# The message structures' sources: every file of the D.96A directory and of the message tables, one per message,
# and the X12 maps.
for structure_folder in untdid-d01b/EDMD untdid-d96a untdid-d96a/TRMD x12/pyx12; do
    for file in "$data_dir/$structure_folder"/*; do
        if [ -f "$file" ]; then dictionary_files+=("$structure_folder/${file##*/}"); fi
    done
done

# SPDX-License-Identifier: MIT
# Prints what a screen reader finds in the running Lumeto, over AT-SPI: a line for each object,
# its role, its name and, for a text field, its text (for a progress bar, its value), separated
# by tabs.
import pyatspi


def walk(obj):
    for i in range(obj.childCount):
        child = obj.getChildAtIndex(i)
        if child is None:
            continue
        text = ""
        if child.getRoleName() == "text":
            t = child.queryText()
            text = t.getText(0, t.characterCount)
        elif child.getRoleName() == "progress bar":
            text = str(int(child.queryValue().currentValue))
        print(f"{child.getRoleName()}\t{child.name}\t{text}")
        walk(child)


for app in pyatspi.Registry.getDesktop(0):
    if app is not None and app.name == "Lumeto":
        walk(app)

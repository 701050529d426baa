# Embedded images and fonts (added with the editor's resources).

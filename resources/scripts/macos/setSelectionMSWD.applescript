-- Puts the text in place of Microsoft Word's selection.
on run argv
	-- The text also comes on standard input, which osascript does not read;
	-- the program has put the same text on the clipboard.
	set theText to (the clipboard as text)
	tell application "Microsoft Word"
		activate
		type text selection text theText
	end tell
end run

-- Puts the text (first argument) in place of Microsoft Word's selection.
on run argv
	set theText to item 1 of argv
	tell application "Microsoft Word"
		activate
		type text selection text theText
	end tell
end run

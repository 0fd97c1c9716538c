<resources>
	<resource name="signs" type="text_resource">
		<chapter name="slopes"><section name="names"><phrase name="blue" text="Easy\nrun"/></section></chapter>
	</resource>
	<resource name="signs" type="scene_resource"><signs><object name="pole"/></signs></resource>
	<other name="ignored"/>
</resources>

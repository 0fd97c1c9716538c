<?xml version="1.0" encoding="utf-8"?>
<resources>
	<resource name="hud_texts" type="text_resource">
		<chapter name="hud">
			<section name="money">
				<phrase name="label" text="Coins: "/>
				<phrase name="two_lines" text="Lift\nopen"/>
				<phrase name="entity" text="Hut&amp;#xA;Inn"/>
				<phrase name="label" text="Gold: "/>
				<group>
					<phrase name="nested" text="not read here"/>
				</group>
			</section>
			<section>
				<phrase/>
			</section>
			<other name="ignored"/>
		</chapter>
		<chapter>
			<section name="">
				<phrase name="" text=""/>
			</section>
		</chapter>
	</resource>
</resources>
